// The application shell: entry point, start-up, frame loop, shutdown and the
// three message-box reporters through which the program reports failures.
#pragma once

#include <cstdint>

#include "platform/platform.h"

extern uint32_t label_due;      // frame_tick after which the label shows again
extern uint32_t fps_prev_tick;  // frame_tick at the previous presentation
extern uint32_t fps_ticks;      // smoothed ticks per frame, never 0 once set
extern char fps_text[16];       // "FPS: %d"
extern uint8_t sound_off;       // nonzero: the sound device did not come up
extern uint8_t player_deaths;   // nonzero: the game is over

// The program's entry, called by each back-end's main. Always returns 0.
int32_t WinMain(uintptr_t instance, uintptr_t prev_instance,
                const char* command_line, int32_t show_command);

// "Erreur" box, then the process ends with the code as a signed 8-bit value.
[[noreturn]] void fatal_error(const char* message, int32_t exit_code);
// "TAV error" warning box owned by `owner`; returns once dismissed.
void error_box(const char* message, plat_window owner);
// "status window" box owned by main_window; returns once dismissed.
void status_box(const char* message);

// Every buffer of the run comes from here; null when memory is refused.
void* mem_alloc(uint32_t size);

// Frame loop pieces, called once per pass by the loop and by tests.
void label_step();       // the blinking "test version" label
void game_over_step();   // the overlay, while player_deaths is nonzero
void frame_rate_step();  // bookkeeping and the "FPS: %d" line

// Puts this module back to its start-up state.
void app_reset();
// Puts every module of the game back to its start-up state, so that tests
// can run one start-up after another in one process.
void tav_reset();
