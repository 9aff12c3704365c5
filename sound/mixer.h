// SPDX-License-Identifier: GPL-2.0-or-later
// The 16-channel mixer and the sound effects.
//
// Threads: mix_init runs on the main thread before the frame clock starts,
// and mix_block once more there for the song's first block; from then on
// mix_block runs only on the timer thread. sfx_start runs on the main
// thread and shares the channel records with the mixer under mix_lock
// (mixer.cpp).
#pragma once

#include <cstdint>

// One channel, shared by the mixer (which reads the first group and moves
// smp_pos and frac) and the sequencer (which owns the rest).
struct mix_channel {
    uint32_t smp_pos;      // byte offset from smp_ptr of the next sample byte
    uint32_t row_pos;      // smp_pos when the current row began
    uint32_t smp_len;      // sample bytes; one-shot play stops here
    uint32_t loop_start;   // where the loop begins
    uint32_t loop_len;     // 3 or more: loops; less: plays once
    uint32_t pitch_base;   // step = pitch_base / period
    const uint8_t* smp_ptr;  // the sample data; null: nothing to play
    uint16_t step;         // 8.8 advance per output sample
    uint16_t period;
    uint16_t row_period;   // period when the current row began
    uint16_t vib_period;   // period with the vibrato offset
    uint16_t slide_unit;   // the instrument's scale for slide parameters
    uint16_t target_period;  // where tone portamento heads
    uint16_t porta_speed;
    int16_t vol_slide;
    uint8_t frac;          // fraction of the sample position, 1/256
    uint8_t volume;        // 0..64
    uint8_t fx_flags;      // per-tick effects of the current row
    int8_t period_down;
    int8_t period_up;
    uint8_t vib_phase;
    uint8_t vib_speed;
    uint8_t vib_depth;
};

// An instrument of the music module.
struct smp_header {
    uint32_t length;       // sample bytes
    uint32_t loop_start;
    uint32_t loop_end;
    const uint8_t* smp_data;
    uint16_t c_freq;       // the rate at which C of octave 4 plays the sample
    uint8_t volume;        // default volume 0..64
};

constexpr uint8_t MIX_CHANNELS = 16;
constexpr uint8_t VRK_INSTRUMENTS = 64;

extern mix_channel* mix_channels;  // channel_count records, from mix_init
extern smp_header* smp_table;      // 64 instruments, from mix_init
extern int8_t (*vol_table)[256];   // 65 rows: ((b - 128) * v) / 64, floored
extern int16_t* mix_buffer;        // a block's mix values; 1024 is silence
extern uint8_t* out_table;         // mix value 0..2047 -> output byte
extern uint8_t mix_gain;           // output stage amplification, 24
extern uint8_t master_volume;      // 0..64, channels 0 to 13 only
extern uint8_t channel_count;      // 16
extern uint16_t mix_rate;          // output samples per second
extern uint32_t tick_rest;         // samples of the tick in progress not yet mixed

// Called by WinMain once the device is up. False (after its box) when the
// mixer's buffers cannot be had; the game then runs silent.
bool mix_init(uint32_t rate);
// Called by song_start: builds vol_table and out_table.
void mix_tables();
// Called by snd_pump, and once by song_start: renders one block, calling
// seq_tick where each tick begins, and ends with snd_write_block.
void mix_block();
// Called by the behaviours: plays the archive entry on a mixer channel.
void sfx_start(const char* name, uint16_t channel, uint32_t length);
// Called by sound_reset: no mixer, as before mix_init.
void mix_reset();
