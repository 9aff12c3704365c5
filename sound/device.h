// SPDX-License-Identifier: GPL-2.0-or-later
// The sound device: the primary buffer, the block pump that keeps the block
// after the play cursor filled, and the output stage that turns a mixed
// block into bytes.
//
// Threads: snd_init runs on the main thread before the frame clock starts;
// from then on snd_pump and snd_write_block run only on the timer thread,
// one tick at a time.
#pragma once

#include <cstdint>

#include "platform/platform.h"

extern uint32_t snd_buffer;       // nonzero while the primary buffer exists
extern uint32_t snd_buffer_size;  // the primary buffer's bytes
extern uint32_t snd_block_pos;    // where the block being rendered goes
extern uint32_t snd_last_pos;     // snd_block_pos of the last block the pump rendered

constexpr uint32_t SND_BLOCK = 1024;  // bytes (and samples) of one block

// Called by WinMain. 1 when the primary buffer is playing, 0 on failure.
int32_t snd_init(uint32_t* buffer_out, plat_window window);
// Called by WinMain once snd_init has succeeded: trims snd_buffer_size to
// whole blocks. False when fewer than two are left (or the size is not
// known), and the game then runs silent.
bool snd_buffer_usable();
// Called by WinMain once the buffer plays, before the song renders its first
// block: that block goes at offset 0, and the pump takes it as rendered.
void snd_pump_start();
// Called by timer_tick on every tick while sound is on.
void snd_pump();
// Called by mix_block at the end of every block: converts mix_buffer through
// out_table and writes it at snd_block_pos. The buffer call's result.
int32_t snd_write_block();
// Called by mix_tables: out_table from mix_gain, the output stage's rule.
void snd_build_out_table();

// Called by tav_reset: puts every sound module (device, mixer, module and
// sequencer) back to its start-up state.
void sound_reset();
