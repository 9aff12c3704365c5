// SPDX-License-Identifier: GPL-2.0-or-later
// The program's one window: its creation and its procedure. The window
// itself (main_window) and the input its messages leave are in core/.
#pragma once

#include <cstdint>

#include "core/core.h"
#include "core/state.h"

enum window_result : uint8_t {
    WINDOW_OK,
    WINDOW_NO_CLASS,   // the class could not be registered
    WINDOW_NO_WINDOW,  // the class is there but the window is not
};

// Called by WinMain, start-up step 1: registers the class "TAV" and creates
// the window titled "TAV", the owner of every box and of the display and
// sound set-up. The size and place it asks for are the design's; each
// back-end makes the window its own way (full screen, the page's canvas).
window_result window_create();

// The window procedure, called by the frame loop's dispatch.
int32_t window_proc(plat_window window, uint32_t message, uint32_t wparam,
                    uint32_t lparam);
