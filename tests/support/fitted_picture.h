// SPDX-License-Identifier: GPL-2.0-or-later
// What the real game shows of minimal_game() on a virtual X display: the
// whole picture fitted into a rectangle of the screen, and the ship on it.
// Shared by the tests of the SDL game on Linux and on Windows (Wine).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/common/fit.h"
#include "tests/support/xvfb.h"

// "" when the screen shows the whole picture of minimal_game(), scaled
// into `r`, and black everywhere else; otherwise what is wrong. At the
// edges between colours either neighbour is taken, whatever rounding the
// scaler used.
std::string picture_shown(const x_screen& s, const fit_rect& r);
// Waits up to `seconds` until the display shows that picture in `r`; ""
// or the last fault.
std::string wait_for_picture(const x_display& d, const fit_rect& r, int seconds = 15);
// Waits up to 15 s until the top-left pixel of `colour` on the screen
// stands at (x, y), give or take a pixel; "" or where it was last seen.
std::string wait_for_corner(const x_display& d, uint32_t colour, int32_t x, int32_t y);

// The colours on the screen of the ship and the shot when the archive gives
// them as solid images of palette indices 7 and 9.
constexpr uint32_t FITTED_SHIP = 0x1C04E0;
constexpr uint32_t FITTED_SHOT = 0x2408D8;

// A pointer point on the screen, and where the game must put the ship's
// corner for it, in its client area.
struct pointer_case {
    int32_t pointer_x, pointer_y;
    int32_t client_x, client_y;
};
// Moves the pointer to each case in turn and waits for the ship's corner
// where the picture at `r` shows that client point; then presses the left
// button at (press_x, press_y) and waits for a shot. "" or every fault.
std::string ship_follows_and_fires(const x_display& d, const fit_rect& r,
                                   const std::vector<pointer_case>& cases, int32_t press_x,
                                   int32_t press_y);
