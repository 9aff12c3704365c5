// SPDX-License-Identifier: GPL-2.0-or-later
// What the pieces of platform/common/ that implement platform/platform.h
// tell each other, and what a back-end that stands in for a whole machine
// (the simulation, platform/sim/) may set and see of them beyond
// backend.h.
#pragma once

#include <cstdint>

// Called by plat_dd_create: true once plat_create_window has made the window.
bool window_is_open();
// Called by plat_exit_process: no tick runs once it has returned.
void timer_services_stop();
// Called by services_reset, one for each piece.
void display_services_reset();
void sound_services_reset();
void timer_services_reset();

// ---- for a stand-in machine ------------------------------------------------

// Called by plat_peek_message at every message step, and by a stand-in that
// answers a step itself (the simulation's frame limit): the pass that
// begins, counted from 1 as recorded play counts them.
uint32_t window_begin_pass();
// The passes begun so far.
uint32_t window_passes();

// Called before the display opens: the screen memory that the primary
// surface gets has rows of `pitch` bytes (at least the picture's 800 for
// the game to take it), each byte `fill` as a card's memory holds what it
// held. Without the call: 800, and 0.
void display_set_memory(int32_t pitch, uint8_t fill);
// The screen memory as the game wrote it, null before the surface exists;
// and the palette as last set, 256 colours as 0x00RRGGBB.
uint8_t* display_memory();
int32_t display_pitch();
const uint32_t* display_palette();

// Called before the sound buffer is made: the ring that stands for it has
// `bytes` samples (any count, as a device may report). Without the call:
// AUDIO_RING_BYTES (platform/common/audio_ring.h).
void sound_set_ring_bytes(uint32_t bytes);

// Everything in common/ back to its start-up state: no window, display,
// sound buffer or clock, an empty queue, no recording.
void services_reset();
// Called by a replay (platform/common/replay.h): runs the game's tick once,
// on the caller's thread, while the clock's ticks only pace it.
void timer_run_game_tick();
