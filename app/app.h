// SPDX-License-Identifier: GPL-2.0-or-later
// The application shell: entry point, start-up, the frame loop and shutdown.
// The top of the game: it calls every module, and no module calls it; only
// the back-ends' entry points (and the tests) call WinMain.
#pragma once

#include <cstdint>

#include "core/core.h"
#include "core/state.h"

extern uint32_t label_due;      // frame_tick after which the label shows again
extern uint32_t fps_prev_tick;  // frame_tick at the previous presentation
extern uint32_t fps_ticks;      // smoothed ticks per frame, never 0 once set
extern char fps_text[16];       // "FPS: %d"

// What WinMain returns, the process's exit code: 0 after a game that ran
// and ended, APP_EXIT_STARTUP when start-up failed (after its box, if it
// has one). The music loader ends the process itself with 2 or 3
// (fatal_error), and so do the back-ends' command lines with 2.
constexpr int32_t APP_EXIT_OK = 0;
constexpr int32_t APP_EXIT_STARTUP = 1;

// The program's entry, called by each back-end's main.
int32_t WinMain(uintptr_t instance, uintptr_t prev_instance,
                const char* command_line, int32_t show_command);

// Frame loop pieces, called once per pass by the loop and by tests.
void label_step();       // the blinking "test version" label
void game_over_step();   // the overlay, while player_deaths is nonzero
void frame_rate_step();  // bookkeeping and the "FPS: %d" line

// Puts this module back to its start-up state.
void app_reset();
// Puts every module of the game back to its start-up state, so that tests
// can run one start-up after another in one process.
void tav_reset();
