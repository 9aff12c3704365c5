// The SDL back-end's scaled picture write against the plain per-pixel rule,
// at the sizes players' windows give, odd ones included, at every level
// the write can take on this processor.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/sdl/scale.h"

namespace {

constexpr int32_t W = 800, H = 600;
constexpr uint32_t GUARD = 0xDEADBEEF;  // what the surface holds outside the area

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
    const size sizes[] = {{800, 600}, {1280, 960}, {1440, 1080}, {1024, 768}, {1023, 767},
                          {801, 601}, {999, 749},  {799, 599},   {640, 480},  {333, 250},
                          {1, 1},     {2049, 1537}};
    // Each level is asked for in turn; one above what the processor runs
    // gives the highest it has, which the name then tells.
    for (const char* way : {"avx512", "avx2", "plain"}) {
        scale_prepare(palettes[0].data(), W, H, way);
        if (std::strcmp(scale_write_name(), way) != 0) continue;  // not on this processor
        for (const size& s : sizes) {
            // Every area row on a 64-byte line, as in a full-screen window;
            // then a surface wider than the area, the area starting at a
            // column that moves its rows across the lines.
            for (const bool lines : {true, false}) {
                const int32_t left = lines ? 0 : 1 + static_cast<int32_t>(rng() % 18);
                const int32_t pitch_px =
                    lines ? (s.w + 15) / 16 * 16 : s.w + left + static_cast<int32_t>(rng() % 37);
                std::vector<uint32_t> memory(static_cast<size_t>(pitch_px) * s.h + 64 + 16, GUARD);
                const uintptr_t past_line = reinterpret_cast<uintptr_t>(memory.data()) % 64;
                uint32_t* surface = memory.data() + (64 - past_line) / 4 % 16;
                const size_t surface_size = memory.size() - 16;
                // A new picture and a new palette the second time.
                for (int frame = 0; frame < 2; ++frame) {
                    const std::vector<uint32_t>& palette = palettes[frame];
                    scale_prepare(palette.data(), s.w, s.h, way);
                    for (uint8_t& p : screen) p = static_cast<uint8_t>(rng());
                    scale_picture(reinterpret_cast<uint8_t*>(surface + left), pitch_px * 4,
                                  screen.data());
                    for (int32_t y = 0; y < s.h; ++y) {
                        const int32_t sy = static_cast<int32_t>(static_cast<int64_t>(y) * H / s.h);
                        for (int32_t x = 0; x < pitch_px; ++x) {
                            const uint32_t got = surface[static_cast<size_t>(y) * pitch_px + x];
                            const int32_t ax = x - left;
                            uint32_t want = GUARD;
                            if (ax >= 0 && ax < s.w) {
                                const int32_t sx =
                                    static_cast<int32_t>(static_cast<int64_t>(ax) * W / s.w);
                                want = palette[screen[static_cast<size_t>(sy) * W + sx]];
                            }
                            ASSERT_EQ(got, want)
                                << "way \"" << way << "\", " << s.w << " x " << s.h
                                << (lines ? " on lines" : " off lines") << ", frame " << frame
                                << ", area pixel (" << ax << ", " << y << ")";
                        }
                    }
                    for (size_t i = static_cast<size_t>(pitch_px) * s.h; i < surface_size; ++i) {
                        ASSERT_EQ(surface[i], GUARD) << "written past the area's last row";
                    }
                }
            }
        }
    }
}

// The store limits, the yardstick of the benchmarks: one colour over
// exactly the area, in whichever stores they are asked for, even where the
// area's rows start off a 64-byte line and end inside one.
TEST(scale_test, every_store_limit_covers_exactly_the_area) {
    const std::vector<uint32_t> palette(256, 0);
    const std::vector<uint8_t> screen(static_cast<size_t>(W) * H, 0);
    const int32_t w = 1023, h = 7, left = 3, pitch_px = 1040;
    for (const char* way : {"store-limit", "store-limit-avx2", "store-limit-plain"}) {
        std::vector<uint32_t> surface(static_cast<size_t>(pitch_px) * (h + 1), GUARD);
        scale_prepare(palette.data(), w, h, way);
        scale_picture(reinterpret_cast<uint8_t*>(surface.data() + left), pitch_px * 4,
                      screen.data());
        const uint32_t colour = surface[left];
        EXPECT_NE(colour, GUARD) << way;
        for (size_t i = 0; i < surface.size(); ++i) {
            const int32_t y = static_cast<int32_t>(i / pitch_px);
            const int32_t x = static_cast<int32_t>(i % pitch_px) - left;
            const bool inside = y < h && x >= 0 && x < w;
            ASSERT_EQ(surface[i], inside ? colour : GUARD) << way << ", pixel " << i;
        }
    }
}

}  // namespace
