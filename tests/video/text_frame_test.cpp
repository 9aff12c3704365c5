// SPDX-License-Identifier: GPL-2.0-or-later
// The texts of the frame loop as the player sees them: the frame-rate line,
// the blinking label and the game-over message, in the running game and in
// the screenshots of tav-headless.

#include <png.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/state.h"
#include "tests/support/font_fixture.h"
#include "tests/support/harness.h"
#include "video/display.h"
#include "video/text.h"

namespace {

// Screen column of v_screen column 0.
constexpr int LEFT = 80;

std::vector<archive_item> game_with_font() {
    std::vector<archive_item> items = minimal_game();
    items.push_back({"YAT_FONT.DAT", test_font()});
    return items;
}

const uint8_t* sys_glyph(uint8_t code) { return sys_font + 1028 + (code - 1) * 18 + 2; }

// Checks the frame-rate line on a screen of 800 columns read through
// `pixel`: colour 15 exactly on the set bits of "FPS: 62" from column 83.
template <typename F>
::testing::AssertionResult shows_frame_rate(F pixel) {
    const char line[] = "FPS: 62";
    const int under = pixel(82, 590);  // left of the first glyph
    for (int i = 0; i < 7; ++i) {
        for (int r = 0; r < 16; ++r) {
            for (int c = 0; c < 8; ++c) {
                const bool bit = sys_glyph(static_cast<uint8_t>(line[i]))[r] & (0x80 >> c);
                const int x = 83 + 8 * i + c, y = 582 + r;
                if (pixel(x, y) != (bit ? 15 : under)) {
                    return ::testing::AssertionFailure()
                           << "at " << x << "," << y << ": " << pixel(x, y);
                }
            }
        }
    }
    return ::testing::AssertionSuccess();
}

class text_frame_test : public game_test {};

TEST_F(text_frame_test, label_blinks_and_frame_rate_line_is_written) {
    install(game_with_font());
    sim_set_frame_limit(80);
    std::string seen;
    sim_on_frame([&](uint32_t) {
        const uint8_t* s = sim_screen();
        const int32_t pitch = sim_pitch();
        const auto pixel = [&](int x, int y) { return int(s[y * pitch + x]); };
        // "test version": 't' is the first glyph, at (516, 2).
        const bool on = pixel(LEFT + 516, 2) == 't';
        seen += on ? '1' : '0';
        if (on) {
            int x = 516;
            for (char c : std::string("test version")) {
                const uint8_t want = c == ' ' ? 0 : static_cast<uint8_t>(c);
                const int w = c == ' ' ? 4 : test_glyph_width(static_cast<uint8_t>(c));
                if (want) {
                    EXPECT_EQ(pixel(LEFT + x, 2 + TEST_GLYPH_HEIGHT - 1), want) << c;
                }
                x += w + 2;
            }
        }
        EXPECT_TRUE(shows_frame_rate(pixel));
        for (int y = 0; y < 600; y += 7) {
            ASSERT_EQ(pixel(0, y), 0);
            ASSERT_EQ(pixel(LEFT - 1, y), 0);
            ASSERT_EQ(pixel(LEFT + 640, y), 0);
            ASSERT_EQ(pixel(799, y), 0);
        }
        // The background would paint over the label each frame; here
        // nothing does, so wipe it.
        std::memset(v_screen + 4, 0, 640 * 20);
    });
    EXPECT_EQ(sim_run(), 0);
    // Off on the first pass, then 17 on and 16 off.
    std::string want = "0";
    while (want.size() < 80) want += std::string(17, '1') + std::string(16, '0');
    want.resize(80);
    EXPECT_EQ(seen, want);
}

TEST_F(text_frame_test, game_over_text_shows_once_the_ship_is_gone) {
    install(game_with_font());
    sim_set_frame_limit(6);
    bool shown = false;
    sim_on_frame([&](uint32_t pass) {
        const uint8_t* s = sim_screen();
        const int32_t pitch = sim_pitch();
        const bool g = s[(200 + 5) * pitch + LEFT + 240] == 'G';
        EXPECT_EQ(g, pass > 3) << pass;
        if (pass == 3) player_deaths = 1;
        if (g) {
            // "G A": the space glyph between keeps the overlay's rows.
            const int a = 240 + test_glyph_width('G') + 2 + 4 + 2;
            EXPECT_EQ(s[(200 + 5) * pitch + LEFT + a], 'A');
            shown = true;
        }
    });
    EXPECT_EQ(sim_run(), 0);
    EXPECT_TRUE(shown);
}

// --- The screenshots of tav-headless ---------------------------------------

// The palette index of each pixel of a screenshot of the test palette, or
// an empty vector when the file cannot be read.
std::vector<uint8_t> read_shot(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    if (image.width != 800 || image.height != 600) return {};
    // The test palette gives index i the 6-bit red i & 63 and green
    // (i >> 2) & 63, which together spell i.
    std::vector<uint8_t> out(800 * 600);
    for (size_t i = 0; i < out.size(); ++i) {
        const uint32_t red = rgb[3 * i] >> 2, green = rgb[3 * i + 1] >> 2;
        out[i] = static_cast<uint8_t>((green << 2) | (red & 3));
    }
    return out;
}

TEST_F(text_frame_test, headless_shots_show_the_texts) {
    install(game_with_font());
    const std::string cmd = std::string(TAV_HEADLESS) +
                            " --frames 24 --no-sound --shot 2:on.png --shot 20:later.png"
                            " > out.txt 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::vector<uint8_t> on = read_shot("on.png");
    const std::vector<uint8_t> later = read_shot("later.png");
    ASSERT_FALSE(on.empty());
    ASSERT_FALSE(later.empty());
    for (const std::vector<uint8_t>* shot : {&on, &later}) {
        const auto pixel = [&](int x, int y) { return int((*shot)[y * 800 + x]); };
        EXPECT_TRUE(shows_frame_rate(pixel));
        for (int y = 0; y < 600; ++y) {
            for (int x : {0, 40, 79, 720, 760, 799}) ASSERT_EQ(pixel(x, y), 0) << x << "," << y;
        }
    }
    EXPECT_EQ(on[2 * 800 + LEFT + 516], 't');
    EXPECT_EQ(on[2 * 800 + LEFT + 515], 3);  // the background tile of minimal_game
    // The second 't' of "test": after t, e and s with their gaps.
    const int second_t = 516 + test_glyph_width('t') + test_glyph_width('e') +
                         test_glyph_width('s') + 3 * 2;
    EXPECT_EQ(on[10 * 800 + LEFT + second_t], 't');
}

}  // namespace
