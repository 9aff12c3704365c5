// The music module and the sequencer, until they are built: no module is
// read, ticks do nothing and keep their start-up length, and the song start
// only silences the channels and renders the first block.

#include "sound/sound.h"

const uint8_t* pattern_table[128];
uint16_t pattern_size[128];
uint8_t order_list[128];
uint8_t song_tempo;
uint8_t song_speed;
uint16_t tick_samples = 848;

void vrk_load(const char*) {}

void song_start() {
    for (uint8_t k = 0; k < MIX_CHANNELS; ++k) {
        mix_channel& c = mix_channels[k];
        c.smp_ptr = nullptr;
        c.smp_pos = 0;
        c.smp_len = 0;
        c.loop_start = 0;
        c.loop_len = 0;
        c.volume = 0;
        c.frac = 0;
        c.period = 0;
        c.step = 0;
        c.fx_flags = 0;
    }
    mix_tables();
    mix_block();
}

void seq_tick() {}

void vrk_reset() {
    for (int i = 0; i < 128; ++i) {
        pattern_table[i] = nullptr;
        pattern_size[i] = 0;
        order_list[i] = 0;
    }
}

void seq_reset() {
    song_tempo = 0;
    song_speed = 0;
    tick_samples = 848;
}
