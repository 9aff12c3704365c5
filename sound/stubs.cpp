// Pump and mixer: silent until they are built.

#include "core/core.h"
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

void snd_pump() {}
int32_t snd_write_block() { return PLAT_OK; }
// The records that the module and the sequencer fill, and the defaults.
bool mix_init(uint32_t rate) {
    mix_channels = static_cast<mix_channel*>(mem_alloc(MIX_CHANNELS * sizeof(mix_channel)));
    smp_table = static_cast<smp_header*>(mem_alloc(VRK_INSTRUMENTS * sizeof(smp_header)));
    mix_rate = static_cast<uint16_t>(rate);
    channel_count = MIX_CHANNELS;
    song_tempo = 132;
    song_speed = 6;
    return mix_channels && smp_table;
}
void mix_tables() {}
void mix_block() {}
void mix_add(uint8_t, uint32_t) {}
void mix_add_direct(uint8_t, uint32_t) {}
void sfx_start(const char*, uint16_t, uint32_t) {}

void sound_reset() {
    snd_buffer = 0;
    snd_buffer_size = 0;
    snd_block_pos = 0;
    snd_last_pos = 0;
    mix_channels = nullptr;
    smp_table = nullptr;
    mix_rate = 0;
    channel_count = 0;
    vrk_reset();
    seq_reset();
}
