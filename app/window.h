// The program's one window and the input state that its messages leave.
#pragma once

#include <cstdint>

#include "platform/platform.h"

extern plat_window main_window;
extern uint32_t mouse_x;        // low word of the last move's long parameter
extern uint32_t mouse_y;        // high word of the last move's long parameter
extern uint8_t mouse_buttons;   // bit 0: left button held
extern uint8_t key_typed;       // character messages since the loop cleared it
extern uint32_t mouse_latch_x;  // what the objects read, latched once a frame
extern uint32_t mouse_latch_y;

enum window_result : uint8_t {
    WINDOW_OK,
    WINDOW_NO_CLASS,   // the class could not be registered
    WINDOW_NO_WINDOW,  // the class is there but the window is not
};

// Called by WinMain, start-up step 1: registers the class "TAV" and creates
// the 640 x 480 pop-up window titled "TAV".
window_result window_create();

// The window procedure, called by the frame loop's dispatch.
int32_t window_proc(plat_window window, uint32_t message, uint32_t wparam,
                    uint32_t lparam);

void window_reset();
