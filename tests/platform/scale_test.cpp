// The SDL back-end's scaled picture write against the plain per-pixel rule,
// at the sizes players' windows give, odd ones included, on every way the
// write can go on this processor.

#include <gtest/gtest.h>

#include <cstdlib>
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
    std::vector<uint32_t> palette(256);
    for (uint32_t& c : palette) c = rng();
    std::vector<uint8_t> screen(static_cast<size_t>(W) * H);

    struct size {
        int32_t w, h;
    };
    const size sizes[] = {{800, 600}, {1280, 960}, {1440, 1080}, {1024, 768}, {1023, 767},
                          {801, 601}, {999, 749},  {799, 599},   {640, 480},  {333, 250},
                          {1, 1},     {2049, 1537}};
    // "" is the way this processor takes; "plain" the one for every processor.
    for (const char* way : {"", "plain"}) {
        if (*way) {
            setenv("TAV_PICTURE_WRITE", way, 1);
        } else {
            unsetenv("TAV_PICTURE_WRITE");
        }
        for (const size& s : sizes) {
            // A surface wider than the area, the area starting at a column
            // that moves its rows across the cache lines.
            const int32_t left = static_cast<int32_t>(rng() % 19);
            const int32_t pitch_px = s.w + left + static_cast<int32_t>(rng() % 37);
            std::vector<uint32_t> surface(static_cast<size_t>(pitch_px) * s.h + 64, GUARD);
            scale_prepare(palette.data(), s.w, s.h);
            for (int frame = 0; frame < 2; ++frame) {  // a new picture the second time
                for (uint8_t& p : screen) p = static_cast<uint8_t>(rng());
                scale_picture(reinterpret_cast<uint8_t*>(surface.data() + left), pitch_px * 4,
                              screen.data());
                for (int32_t y = 0; y < s.h; ++y) {
                    const int32_t sy = static_cast<int32_t>(static_cast<int64_t>(y) * H / s.h);
                    for (int32_t x = 0; x < pitch_px; ++x) {
                        const uint32_t got = surface[static_cast<size_t>(y) * pitch_px + x];
                        const int32_t ax = x - left;
                        uint32_t want = GUARD;
                        if (ax >= 0 && ax < s.w) {
                            const int32_t sx = static_cast<int32_t>(static_cast<int64_t>(ax) * W / s.w);
                            want = palette[screen[static_cast<size_t>(sy) * W + sx]];
                        }
                        ASSERT_EQ(got, want) << "way \"" << way << "\", " << s.w << " x " << s.h
                                             << ", frame " << frame << ", area pixel (" << ax
                                             << ", " << y << ")";
                    }
                }
                for (size_t i = static_cast<size_t>(pitch_px) * s.h; i < surface.size(); ++i) {
                    ASSERT_EQ(surface[i], GUARD) << "written past the area's last row";
                }
            }
        }
    }
    unsetenv("TAV_PICTURE_WRITE");
}

}  // namespace
