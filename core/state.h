// SPDX-License-Identifier: GPL-2.0-or-later
// The state that several modules share, each global with who writes it and
// who reads it. Everything else belongs to the module that owns it.
#pragma once

#include <atomic>
#include <cstdint>

// Ticks since start-up set it to 0; written only by timer_tick on the timer
// thread, read by the frame loop, the label and the gun.
extern std::atomic<uint32_t> frame_tick;
// Ticks since the frame loop last cleared it; counted up by timer_tick,
// tested and cleared by the frame loop's wait. Wraps from 255 to 0.
extern std::atomic<uint8_t> tick_ready;

// Nonzero when the sound device did not come up; set once at start-up,
// before the clock runs. The pump and the sound effects then do nothing.
extern uint8_t sound_off;
// Destroyed player ships, counted by the behaviours; nonzero: game over.
extern uint8_t player_deaths;

// Input left by window_proc's messages.
extern uint32_t mouse_x;        // low word of the last move's long parameter
extern uint32_t mouse_y;        // high word of the last move's long parameter
extern uint8_t mouse_buttons;   // bit 0: left button held
extern uint8_t key_typed;       // character messages since the loop cleared it
// What the objects read: the mouse position latched once a frame.
extern uint32_t mouse_latch_x;
extern uint32_t mouse_latch_y;

// Called by core_reset.
void state_reset();
