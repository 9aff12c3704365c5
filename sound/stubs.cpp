// Mixer, music module and sequencer: silent until they are built.

#include "sound/sound.h"

void snd_pump() {}
void mix_init(uint32_t) {}
void vrk_load(const char*) {}
void song_start() {}
void sfx_start(const char*, uint8_t, uint32_t) {}

void sound_reset() {
    snd_buffer = 0;
    snd_buffer_size = 0;
    snd_block_pos = 0;
    snd_last_pos = 0;
}
