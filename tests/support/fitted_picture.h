// What the real game shows of minimal_game() on a virtual X display: the
// whole picture fitted into a rectangle of the screen, and the ship on it.
// Shared by the tests of the SDL game on Linux and on Windows (Wine).
#pragma once

#include <cstdint>
#include <string>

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
