// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/fitted_picture.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// Colours of the test palette: index 0 in the side columns, the tile's
// index 3, the frame-rate line's index 15.
constexpr uint32_t SIDE = 0x0000FC, TILE = 0x0C00F0, TEXT = 0x3C0CC0;

// Takes a point of the unscaled picture. The text flag allows the text colour within the line's
// box; without it the box counts as tile, which the gaps between the strokes need.
uint32_t picture_colour(int32_t px, int32_t py, bool text) {
    if (px < 80 || px >= 720) return SIDE;
    // The frame-rate line "FPS: 62" covers columns 83 to 138, rows 582 to 597.
    if (text && px >= 83 && px <= 138 && py >= 582 && py <= 597) return TEXT;
    return TILE;
}

}  // namespace

// Pixels outside the rectangle must be black, and those inside must have the colour the picture
// has there. The first pixel that fails is reported.
std::string picture_shown(const x_screen& s, const fit_rect& r) {
    int32_t text_pixels = 0;
    for (int32_t y = 0; y < s.height; ++y) {
        for (int32_t x = 0; x < s.width; ++x) {
            const uint32_t got = s.at(x, y);
            const bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
            if (!inside) {
                if (got != 0) {
                    return "colour " + std::to_string(got) + " outside the picture at " +
                           std::to_string(x) + "," + std::to_string(y);
                }
                continue;
            }
            if (got == TEXT) ++text_pixels;
            bool ok = false;
            // Scaling may put an edge one pixel off, so a colour passes if it is right for the
            // pixel or one of its eight neighbours.
            for (int32_t dy = -1; dy <= 1 && !ok; ++dy) {
                for (int32_t dx = -1; dx <= 1 && !ok; ++dx) {
                    // Maps the screen back to the picture: with r.x 0 and r.w 1280, column 127
                    // gives 79, still the side, and column 128 gives 80, the first of the tile.
                    const int32_t px = (x + dx - r.x) * 800 / r.w;
                    const int32_t py = (y + dy - r.y) * 600 / r.h;
                    ok = got == picture_colour(px, py, got == TEXT);
                }
            }
            if (!ok) {
                return "colour " + std::to_string(got) + " at " + std::to_string(x) + "," +
                       std::to_string(y);
            }
        }
    }
    // The strokes of seven glyphs, scaled.
    if (text_pixels < 50 * r.w / 800 * r.h / 600) return "no frame-rate line";
    return "";
}

std::string wait_for_picture(const x_display& d, const fit_rect& r, int seconds) {
    std::string why = "the screen could not be read";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        x_screen s;
        if (xvfb_screen(d, &s)) {
            // A failed screen read keeps the reason found before it, so the result tells of the
            // last screen that was read.
            why = picture_shown(s, r);
            if (why.empty()) return why;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return why;
}

// The corner is the smallest x and the smallest y over all pixels of the colour, so no pixel need
// stand at the corner itself. One pixel of difference is allowed for the scaling.
std::string wait_for_corner(const x_display& d, uint32_t colour, int32_t x, int32_t y) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    std::string seen = "not seen";
    while (std::chrono::steady_clock::now() < until) {
        x_screen s;
        if (xvfb_screen(d, &s)) {
            // Starting at the far edges lets any match lower them. If the colour is absent they
            // stay there, and the report gives the screen's own size.
            int32_t left = s.width, top = s.height;
            for (int32_t sy = 0; sy < s.height; ++sy) {
                for (int32_t sx = 0; sx < s.width; ++sx) {
                    if (s.at(sx, sy) != colour) continue;
                    left = std::min(left, sx);
                    top = std::min(top, sy);
                }
            }
            seen = "seen at " + std::to_string(left) + "," + std::to_string(top);
            if (std::abs(left - x) <= 1 && std::abs(top - y) <= 1) return std::string();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return seen;
}

std::string ship_follows_and_fires(const x_display& d, const fit_rect& r,
                                   const std::vector<pointer_case>& cases, int32_t press_x,
                                   int32_t press_y) {
    std::string faults;
    for (const pointer_case& p : cases) {
        xvfb_run(d, "xdotool mousemove " + std::to_string(p.pointer_x) + " " +
                        std::to_string(p.pointer_y));
        // The side column is 80 wide, so client x 320 is picture column 400, which a width of 1280
        // puts 640 pixels right of r.x.
        const int32_t x = r.x + (p.client_x + 80) * r.w / 800;
        const int32_t y = r.y + p.client_y * r.h / 600;
        const std::string seen = wait_for_corner(d, FITTED_SHIP, x, y);
        if (!seen.empty()) {
            // A miss is noted and the next pointer position is still tried, so one run lists them
            // all.
            faults += "pointer at " + std::to_string(p.pointer_x) + "," +
                      std::to_string(p.pointer_y) + ": ship " + seen + "\n";
        }
    }
    // The button is held while the screen is searched for the shot's colour, and let go whether or
    // not a shot was seen, so it does not stay down for later steps.
    xvfb_run(d, "xdotool mousemove " + std::to_string(press_x) + " " + std::to_string(press_y) +
                    " mousedown 1");
    bool fired = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!fired && std::chrono::steady_clock::now() < until) {
        x_screen s;
        if (xvfb_screen(d, &s)) {
            fired = std::find(s.pixels.begin(), s.pixels.end(), FITTED_SHOT) != s.pixels.end();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    xvfb_run(d, "xdotool mouseup 1");
    if (!fired) faults += "no shot after the press\n";
    return faults;
}
