// SPDX-License-Identifier: GPL-2.0-or-later
// The sequencer: plays the module's patterns on the mixer's channels.
//
// Threads: song_start runs on the main thread before the frame clock
// starts; from then on seq_tick runs only on the timer thread, inside
// mix_block, and everything here is that thread's alone.
#pragma once

#include <cstdint>

#include "sound/mixer.h"

extern uint8_t song_tempo;     // 132 until the module or effect 1 sets it
extern uint8_t song_speed;     // ticks per row, 6 until set
extern uint16_t tick_samples;  // output samples per tick, read by mix_block
extern uint8_t tick_counter;   // ticks left until the next row
extern uint8_t row_count;      // rows decoded in this pattern; 64 moves on
extern uint8_t order_pos;      // the order_list entry being played
extern uint32_t pitch_base_table[VRK_INSTRUMENTS];  // per instrument, from song_start

// A half sine, 0 to 255 and back.
extern const uint8_t vibrato_table[32];

// Called on the main thread before the frame clock starts: by mix_init for
// the defaults (tempo 132, speed 6), and by vrk_load for the module's "B"
// and "S" chunks. song_start times the first tick from them.
void seq_set_tempo(uint8_t tempo);
void seq_set_speed(uint8_t speed);
// Called by WinMain after vrk_load: resets the channels, builds the tables
// and renders the first block.
void song_start();
// Called by mix_block at the first sample of every tick: on the first tick
// of a row decodes the row, on the others runs the channels' effects.
void seq_tick();
// Called by sound_reset.
void seq_reset();
