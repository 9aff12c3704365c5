// SPDX-License-Identifier: GPL-2.0-or-later
// The window "TAV" and its procedure.

#include "app/window.h"


window_result window_create() {
    if (!plat_register_class("TAV")) return WINDOW_NO_CLASS;
    // A 640 x 480 window at the top-left corner: the exclusive display mode
    // covers it, and nothing ever moves it. The back-ends take only the
    // title and make a window of their own.
    main_window = plat_create_window("TAV", "TAV", 0, 0, 640, 480);
    return main_window ? WINDOW_OK : WINDOW_NO_WINDOW;
}

int32_t window_proc(plat_window window, uint32_t message, uint32_t wparam,
                    uint32_t lparam) {
    switch (message) {
    case WM_DESTROY:
        plat_post_quit_message(0);
        return 0;
    case WM_CHAR:
        ++key_typed;
        return 0;
    case WM_MOUSEMOVE:
        mouse_x = lparam & 0xFFFF;
        mouse_y = lparam >> 16;
        return 0;
    case WM_LBUTTONDOWN:
        mouse_buttons |= 1;
        return 0;
    case WM_LBUTTONUP:
        mouse_buttons &= static_cast<uint8_t>(~1);
        return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        return 0;
    default:
        return plat_def_window_proc(window, message, wparam, lparam);
    }
}
