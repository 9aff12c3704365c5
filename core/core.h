// SPDX-License-Identifier: GPL-2.0-or-later
// The bottom of the game: the three message-box reporters through which the
// program reports failures, the one allocator of every buffer, and the
// program's one window, which owns every box. Every module may call down
// into this; nothing here calls up.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// The program's one window: owner of every box, given to the display and
// sound set-up. 0 until window_create has made it.
extern plat_window main_window;

// "Erreur" box, then the process ends with the code as a signed 8-bit value.
[[noreturn]] void fatal_error(const char* message, int32_t exit_code);
// "TAV error" warning box owned by `owner`; returns once dismissed.
void error_box(const char* message, plat_window owner);
// "status window" box owned by main_window; returns once dismissed.
void status_box(const char* message);

// Every buffer of the run comes from here; null when memory is refused.
void* mem_alloc(uint32_t size);

// A name that came from a file, made safe to show in a box or on a
// terminal: each byte outside 32..126 becomes \xHH. The result is cut to
// fit out_size (at least 1) and always ends with a zero byte.
void core_shown_name(const char* name, char* out, uint32_t out_size);

// Puts the core (this file's state and the shared state) back to start-up.
void core_reset();
