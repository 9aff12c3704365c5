// SPDX-License-Identifier: GPL-2.0-or-later
// Where the 800 x 600 picture stands in a window, and what a point of the
// window means to the game.
//
// The picture is scaled to the largest size that fits the window with its
// aspect kept, and centred (letterboxed). The game sees the mouse in the
// client coordinates of its 640 x 480 window, which the player ship takes
// as its top-left corner in v_screen; v_screen stands 80 columns into the
// picture, so client x = picture x - 80 and client y = picture y. Each is
// clamped into the client area, so that the ship follows the pointer to the
// playfield's edges and never freezes when the pointer leaves it.
#pragma once

#include <cstdint>

constexpr int32_t FIT_PICTURE_W = 800;
constexpr int32_t FIT_PICTURE_H = 600;
constexpr int32_t FIT_CLIENT_W = 640;
constexpr int32_t FIT_CLIENT_H = 480;
constexpr int32_t FIT_CLIENT_LEFT = 80;  // v_screen's first column in the picture

struct fit_rect {
    int32_t x, y, w, h;
};

// Called by the SDL back-end whenever the window's size may have changed.
// An empty window gives an empty rectangle.
fit_rect fit_picture(int32_t window_w, int32_t window_h);

// Called by the SDL back-end for every mouse event: the window point
// (wx, wy) over the picture placed at `fit`, as client coordinates packed
// the way WM_MOUSEMOVE carries them (x low, y high).
uint32_t fit_client_lparam(const fit_rect& fit, int32_t wx, int32_t wy);
