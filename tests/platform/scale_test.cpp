// SPDX-License-Identifier: GPL-2.0-or-later
// The SDL back-end's scaled picture write against the plain per-pixel rule,
// at the sizes players' windows give, odd ones included, at every level
// the write can take on this processor.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/sdl/scale.h"

namespace {

constexpr int32_t W = 800, H = 600;
constexpr uint32_t GUARD = 0xDEADBEEF;  // what the surface holds outside the area

// A surface of pitch_px pixels a row, guarded all round, with the area
// starting `left` pixels into each row.
struct surface_memory {
    std::vector<uint32_t> memory;
    uint32_t* surface;
    size_t size;  // the pixels from `surface` on that may be looked at
    surface_memory(int32_t pitch_px, int32_t h)
        : memory(static_cast<size_t>(pitch_px) * h + 64 + 16, GUARD) {
        const uintptr_t past_line = reinterpret_cast<uintptr_t>(memory.data()) % 64;
        surface = memory.data() + (64 - past_line) / 4 % 16;
        size = memory.size() - 16;
    }
};

// Whether every pixel of the surface is the plain rule's for `screen`,
// and the guard everywhere outside the area.
::testing::AssertionResult shows(const surface_memory& m, int32_t pitch_px, int32_t left,
                                 int32_t w, int32_t h, const std::vector<uint8_t>& screen,
                                 const std::vector<uint32_t>& palette) {
    for (int32_t y = 0; y < h; ++y) {
        const int32_t sy = static_cast<int32_t>(static_cast<int64_t>(y) * H / h);
        for (int32_t x = 0; x < pitch_px; ++x) {
            const uint32_t got = m.surface[static_cast<size_t>(y) * pitch_px + x];
            const int32_t ax = x - left;
            uint32_t want = GUARD;
            if (ax >= 0 && ax < w) {
                const int32_t sx = static_cast<int32_t>(static_cast<int64_t>(ax) * W / w);
                want = palette[screen[static_cast<size_t>(sy) * W + sx]];
            }
            if (got != want) {
                return ::testing::AssertionFailure() << "area pixel (" << ax << ", " << y << ")";
            }
        }
    }
    for (size_t i = static_cast<size_t>(pitch_px) * h; i < m.size; ++i) {
        if (m.surface[i] != GUARD) {
            return ::testing::AssertionFailure() << "written past the area's last row";
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(scale_test, every_size_gives_the_plain_nearest_neighbour_pixels) {
    std::mt19937 rng(77);
    // Colours with every byte varied, and colours whose top byte is the
    // same in all, as a surface without alpha has them.
    std::vector<uint32_t> palettes[2];
    for (std::vector<uint32_t>& palette : palettes) palette.resize(256);
    for (int i = 0; i < 256; ++i) {
        palettes[0][i] = rng();
        palettes[1][i] = rng() & 0xFFFFFF;
    }
    std::vector<uint8_t> screen(static_cast<size_t>(W) * H);

    struct size {
        int32_t w, h;
    };
    // The widest show a picture row on 3 or 4 area rows (a 3840 x 2160
    // screen's area) and a picture column on up to 10 area columns; odd
    // widths end on half of the portable level's pair of area columns.
    const size sizes[] = {{800, 600}, {1280, 960}, {1440, 1080}, {1024, 768}, {1023, 767},
                          {801, 601}, {999, 749},  {799, 599},   {640, 480},  {333, 250},
                          {1, 1},     {2049, 1537}, {2880, 2160}, {5201, 70}, {7601, 30}};
    // Each level the processor runs, in turn; an area narrower than the
    // picture takes the portable level whatever is asked.
    for (uint8_t l = 0; l <= cpu_best(); ++l) {
        const auto level = static_cast<cpu_level>(l);
        const char* way = cpu_level_name(level);
        for (const size& s : sizes) {
            // Every area row on a 64-byte line, as in a full-screen window;
            // then a surface wider than the area, the area starting at a
            // column that moves its rows across the lines.
            for (const bool lines : {true, false}) {
                const int32_t left = lines ? 0 : 1 + static_cast<int32_t>(rng() % 18);
                const int32_t pitch_px =
                    lines ? (s.w + 15) / 16 * 16 : s.w + left + static_cast<int32_t>(rng() % 37);
                const surface_memory m(pitch_px, s.h);
                // A new picture and a new palette the second time.
                for (int frame = 0; frame < 2; ++frame) {
                    const std::vector<uint32_t>& palette = palettes[frame];
                    scale_prepare(palette.data(), s.w, s.h, level);
                    EXPECT_EQ(scale_level(), s.w >= W ? level : CPU_PORTABLE);
                    for (uint8_t& p : screen) p = static_cast<uint8_t>(rng());
                    scale_picture(reinterpret_cast<uint8_t*>(m.surface + left), pitch_px * 4,
                                  screen.data());
                    ASSERT_TRUE(shows(m, pitch_px, left, s.w, s.h, screen, palette))
                        << "level \"" << way << "\", " << s.w << " x " << s.h
                        << (lines ? " on lines" : " off lines") << ", frame " << frame;
                }
            }
        }
    }
}

// Frame after frame, only the columns that changed are written: the sides
// the game leaves alone are not, and a change anywhere, however far out,
// still shows.
TEST(scale_test, later_frames_write_what_changed_and_show_every_change) {
    std::mt19937 rng(78);
    std::vector<uint32_t> palette(256);
    for (uint32_t& c : palette) c = rng();
    struct size {
        int32_t w, h;
    };
    const size sizes[] = {{1280, 960}, {1023, 767}, {800, 600}, {1441, 1081}};
    // What each frame changes: picture columns [from, to) of rows [top, bottom).
    struct change {
        int32_t from, to, top, bottom;
        bool narrower;  // the write covers less than the area
    };
    const change frames[] = {
        {0, W, 0, H, false},      // written whole after the prepare
        {80, 720, 0, H, false},   // whole again, and kept
        {80, 720, 0, H, true},    // the game's columns only
        {100, 101, 300, 301, true},
        {3, 4, 599, 600, true},   // one pixel far left, in the last row
        {760, 761, 0, 1, true},   // and further right, in the first
        {80, 720, 0, H, true},    // the window stays as wide
        {0, W, 0, 1, false},      // the first row whole: the whole area
        {80, 720, 0, H, false},   // and so it stays
    };
    std::vector<uint8_t> screen(static_cast<size_t>(W) * H);
    for (uint8_t l = 0; l <= cpu_best(); ++l) {
        const auto level = static_cast<cpu_level>(l);
        const char* way = cpu_level_name(level);
        for (const size& s : sizes) {
            for (const bool lines : {true, false}) {
                const int32_t left = lines ? 0 : 5;
                const int32_t pitch_px = lines ? (s.w + 15) / 16 * 16 : s.w + 11;
                const surface_memory m(pitch_px, s.h);
                scale_prepare(palette.data(), s.w, s.h, level);
                for (size_t f = 0; f < std::size(frames); ++f) {
                    const change& c = frames[f];
                    for (int32_t y = c.top; y < c.bottom; ++y) {
                        for (int32_t x = c.from; x < c.to; ++x) {
                            screen[static_cast<size_t>(y) * W + x] = static_cast<uint8_t>(rng());
                        }
                    }
                    const scale_span span = scale_picture(
                        reinterpret_cast<uint8_t*>(m.surface + left), pitch_px * 4, screen.data());
                    const std::string where = std::string("level \"") + way + "\", " +
                                              std::to_string(s.w) + " x " + std::to_string(s.h) +
                                              (lines ? " on lines" : " off lines") +
                                              ", frame " + std::to_string(f);
                    ASSERT_TRUE(shows(m, pitch_px, left, s.w, s.h, screen, palette)) << where;
                    EXPECT_EQ(span.w < s.w, c.narrower) << where << ": " << span.w << " columns";
                    EXPECT_TRUE(span.x >= 0 && span.x + span.w <= s.w) << where;
                }
            }
        }
    }
}

// The benchmark's runs of frames: after a frame that wrote only the
// changed columns, a frame asked to be whole writes the whole area again
// (here over a surface wiped to the guard) with the tables it has.
TEST(scale_test, a_frame_asked_whole_rewrites_the_whole_area) {
    std::mt19937 rng(38);
    std::vector<uint32_t> palette(256);
    for (uint32_t& c : palette) c = rng();
    constexpr int32_t AW = 1280, AH = 1024;
    std::vector<uint8_t> screen(static_cast<size_t>(W) * H);
    for (uint8_t& p : screen) p = static_cast<uint8_t>(rng());
    for (uint8_t l = 0; l <= cpu_best(); ++l) {
        const auto level = static_cast<cpu_level>(l);
        const surface_memory m(AW, AH);
        auto* dst = reinterpret_cast<uint8_t*>(m.surface);
        scale_prepare(palette.data(), AW, AH, level);
        for (int f = 0; f < 3; ++f) scale_picture(dst, AW * 4, screen.data());
        screen[300 * W + 400] ^= 1;  // a narrow frame
        EXPECT_LT(scale_picture(dst, AW * 4, screen.data()).w, AW) << cpu_level_name(level);
        for (int f = 0; f < 2; ++f) {
            std::fill(m.surface, m.surface + static_cast<size_t>(AW) * AH, GUARD);
            screen[300 * W + 400] ^= 1;
            scale_write_whole_next();
            const scale_span span = scale_picture(dst, AW * 4, screen.data());
            EXPECT_EQ(span.x, 0);
            EXPECT_EQ(span.w, AW) << cpu_level_name(level) << ", frame " << f;
            ASSERT_TRUE(shows(m, AW, 0, AW, AH, screen, palette)) << cpu_level_name(level);
        }
    }
}

// The store limit, the yardstick of the benchmarks: one colour over
// exactly the area, in the stores of every level the processor runs, even
// where the area's rows start off a 64-byte line and end inside one.
TEST(scale_test, the_store_limit_covers_exactly_the_area_at_every_level) {
    const uint32_t colour = 0x80A0C0E0u;
    const int32_t w = 1023, h = 7, left = 3, pitch_px = 1040;
    for (uint8_t l = 0; l <= cpu_best(); ++l) {
        const auto level = static_cast<cpu_level>(l);
        std::vector<uint32_t> surface(static_cast<size_t>(pitch_px) * (h + 1), GUARD);
        scale_fill(reinterpret_cast<uint8_t*>(surface.data() + left), pitch_px * 4, w, h, colour,
                   level);
        for (size_t i = 0; i < surface.size(); ++i) {
            const int32_t y = static_cast<int32_t>(i / pitch_px);
            const int32_t x = static_cast<int32_t>(i % pitch_px) - left;
            const bool inside = y < h && x >= 0 && x < w;
            ASSERT_EQ(surface[i], inside ? colour : GUARD)
                << cpu_level_name(level) << ", pixel " << i;
        }
    }
}

}  // namespace
