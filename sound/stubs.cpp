// Pump, mixer, music module and sequencer: silent until they are built.

#include "sound/sound.h"

mix_channel* mix_channels;
smp_header* smp_table;
int8_t (*vol_table)[256];
int16_t* mix_buffer;
uint8_t* out_table;
uint8_t mix_gain;
uint8_t master_volume;
uint8_t channel_count;
uint16_t mix_rate;
uint32_t tick_rest;
std::mutex mix_lock;
const uint8_t* pattern_table[128];
uint16_t pattern_size[128];
uint8_t order_list[128];
uint8_t song_tempo;
uint8_t song_speed;
uint16_t tick_samples;

void snd_pump() {}
int32_t snd_write_block() { return PLAT_OK; }
bool mix_init(uint32_t) { return true; }
void mix_tables() {}
void mix_block() {}
void mix_add(uint8_t, uint32_t) {}
void mix_add_direct(uint8_t, uint32_t) {}
void sfx_start(const char*, uint16_t, uint32_t) {}
void vrk_load(const char*) {}
void song_start() {}
void seq_tick() {}

void sound_reset() {
    snd_buffer = 0;
    snd_buffer_size = 0;
    snd_block_pos = 0;
    snd_last_pos = 0;
}
