// SPDX-License-Identifier: GPL-2.0-or-later
// Where the picture stands in a window, and which client point each window
// point is to the game.

#include <gtest/gtest.h>

#include "platform/common/fit.h"

namespace {

TEST(picture_fit, the_picture_fills_the_window_with_its_aspect_kept) {
    struct row {
        int32_t w, h;
        fit_rect fit;
    };
    const row rows[] = {
        {800, 600, {0, 0, 800, 600}},      {1280, 1024, {0, 32, 1280, 960}},
        {1920, 1080, {240, 0, 1440, 1080}}, {1000, 500, {167, 0, 666, 500}},
        {640, 480, {0, 0, 640, 480}},      {801, 600, {0, 0, 800, 600}},
        {1, 1, {0, 0, 1, 1}},              {0, 600, {0, 0, 0, 0}},
        {1280, 800, {107, 0, 1066, 800}},  // a handheld PC's screen
    };
    for (const row& r : rows) {
        const fit_rect f = fit_picture(r.w, r.h);
        EXPECT_EQ(f.x, r.fit.x) << r.w << "x" << r.h;
        EXPECT_EQ(f.y, r.fit.y) << r.w << "x" << r.h;
        EXPECT_EQ(f.w, r.fit.w) << r.w << "x" << r.h;
        EXPECT_EQ(f.h, r.fit.h) << r.w << "x" << r.h;
    }
}

// The mouse mapping: the ship's corner under the pointer over the
// playfield, clamped to the client area everywhere else in the window.
TEST(picture_fit, a_window_point_is_the_client_point_under_it) {
    struct row {
        const char* what;
        fit_rect fit;
        int32_t wx, wy;
        uint32_t cx, cy;
    };
    const fit_rect one{0, 0, 800, 600};         // the picture as it is
    const fit_rect wide{240, 0, 1440, 1080};    // 1920 x 1080, bars at the sides
    const fit_rect tall{0, 32, 1280, 960};      // 1280 x 1024, bars above and below
    const row rows[] = {
        {"playfield's top-left", one, 80, 0, 0, 0},
        {"one right of it", one, 81, 1, 1, 1},
        {"the old client area's corner", one, 719, 479, 639, 479},
        {"the right fifth", one, 760, 300, 639, 300},
        {"the bottom fifth", one, 400, 590, 320, 479},
        {"the left side column", one, 10, 200, 0, 200},
        {"the picture's last pixel", one, 799, 599, 639, 479},
        {"scaled playfield's top-left", wide, 240 + 144, 0, 0, 0},
        {"scaled middle", wide, 960, 540, 320, 300},
        {"left bar", wide, 0, 540, 0, 300},
        {"right bar", wide, 1919, 1079, 639, 479},
        {"bar above", tall, 640, 0, 320, 0},
        {"bar below", tall, 640, 1023, 320, 479},
        {"scaled client corner", tall, 1151, 32 + 767, 639, 479},
        {"outside the window", one, -5, -5, 0, 0},
        {"far outside", one, 40000, 40000, 639, 479},
    };
    for (const row& r : rows) {
        const uint32_t lp = fit_client_lparam(r.fit, r.wx, r.wy);
        EXPECT_EQ(lp & 0xFFFF, r.cx) << r.what;
        EXPECT_EQ(lp >> 16, r.cy) << r.what;
    }
}

}  // namespace
