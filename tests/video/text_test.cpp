// SPDX-License-Identifier: GPL-2.0-or-later
// Both text renderers: the built-in font into the screen memory, the
// archive's proportional font into v_screen, and the damage the font entry
// may carry.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "res/rhf.h"
#include "tests/support/font_fixture.h"
#include "tests/support/harness.h"
#include "video/display.h"
#include "video/sprite.h"
#include "video/text.h"

namespace {

constexpr uint8_t BACK = 0x33;  // what the screen or v_screen held before

// The row bits of a built-in glyph, bit 7 the leftmost pixel.
const uint8_t* sys_glyph(uint8_t code) { return sys_font + 1028 + (code - 1) * 18 + 2; }

// --- The built-in font ----------------------------------------------------

class sys_font_test : public ::testing::Test {
protected:
    void SetUp() override {
        text_reset();
        screen.assign(1024 * 600, BACK);
        screen_ptr = screen.data();
        screen_pitch = 1024;
        screen_height = 600;
        font_init(sys_font);
    }
    void TearDown() override {
        display_reset();
        text_reset();
    }
    uint8_t at(int x, int y) const { return screen[static_cast<size_t>(y) * 1024 + x]; }
    std::vector<uint8_t> screen;
};

TEST_F(sys_font_test, frame_rate_line_lands_one_column_right_of_the_pen) {
    text_x = 82;
    text_y = 582;
    text_colour = 15;
    const char line[] = "FPS: 62";
    font_string(line);
    EXPECT_EQ(text_x, 138);
    EXPECT_EQ(text_y, 582);
    int set = 0;
    for (int y = 570; y < 600; ++y) {
        for (int x = 70; x < 150; ++x) {
            const int i = (x - 83) / 8;
            const bool in = x >= 83 && x < 139 && y >= 582 && y < 598;
            bool bit = false;
            if (in) bit = sys_glyph(static_cast<uint8_t>(line[i]))[y - 582] & (0x80 >> ((x - 83) % 8));
            set += bit;
            ASSERT_EQ(at(x, y), bit ? 15 : BACK) << x << "," << y;
        }
    }
    EXPECT_GT(set, 100);  // the glyphs are really there
}

TEST_F(sys_font_test, full_block_fills_its_cell_and_blanks_only_advance) {
    text_colour = 9;
    text_x = 200;
    text_y = 100;
    font_char(219);
    EXPECT_EQ(text_x, 208);
    for (int y = 99; y < 117; ++y) {
        for (int x = 199; x < 211; ++x) {
            const bool in = x >= 201 && x <= 208 && y >= 100 && y < 116;
            ASSERT_EQ(at(x, y), in ? 9 : BACK) << x << "," << y;
        }
    }
    const std::vector<uint8_t> before = screen;
    for (uint8_t code : {uint8_t(32), uint8_t(255)}) {
        text_x = 300;
        font_char(code);
        EXPECT_EQ(text_x, 308) << int(code);
    }
    EXPECT_EQ(screen, before);
    // 10 and 13 are glyphs like any other here.
    text_x = 0;
    font_string("\r\n");
    EXPECT_EQ(text_x, 16);
}

TEST_F(sys_font_test, glyph_set_has_the_pc_layout) {
    EXPECT_EQ(sys_font[0], 1);
    EXPECT_EQ(sys_font[1], 16);
    EXPECT_EQ(sys_font[SYS_FONT_SIZE - 1], 0);
    for (int code = 1; code <= 255; ++code) {
        const uint8_t* rec = sys_font + 1028 + (code - 1) * 18;
        ASSERT_EQ(rec[0], code);
        ASSERT_EQ(rec[1], 8);
        int rows_set = 0;
        for (int r = 0; r < 16; ++r) rows_set += rec[2 + r] != 0;
        const bool blank = code == 32 || code == 255;
        EXPECT_EQ(rows_set == 0, blank) << code;
    }
    auto rows_of = [](uint8_t code, int* first, int* last) {
        *first = 16;
        *last = -1;
        for (int r = 0; r < 16; ++r) {
            if (sys_glyph(code)[r]) {
                *first = std::min(*first, r);
                *last = r;
            }
        }
    };
    int first, last;
    for (uint8_t c : std::string("AHMZ0489")) {
        rows_of(c, &first, &last);
        EXPECT_GE(first, 2) << c;
        EXPECT_LE(last, 11) << c;
    }
    rows_of('g', &first, &last);
    EXPECT_GT(last, 11);
    EXPECT_LE(last, 14);
    for (uint8_t c : {176, 177, 178, 179, 186, 219}) {
        rows_of(c, &first, &last);
        EXPECT_EQ(first, 0) << int(c);
        EXPECT_EQ(last, 15) << int(c);
    }
    // Code page 866 there, not 437: 128 is a capital A without the cedilla
    // of 437's C, and 224 a small er with its descender, not an alpha.
    rows_of(128, &first, &last);
    EXPECT_LE(last, 11);
    rows_of(224, &first, &last);
    EXPECT_GT(last, 11);
    // The pictures of the control codes are 31 different shapes, none of them
    // a printable character; the house differs from the tilde; the circled C
    // is neither of the letters C and c, and closes above and below.
    auto same = [](uint8_t a, uint8_t b) {
        return std::equal(sys_glyph(a), sys_glyph(a) + 16, sys_glyph(b));
    };
    for (int a = 1; a <= 31; ++a) {
        for (int b = a + 1; b <= 126; ++b) EXPECT_FALSE(same(a, b)) << a << " " << b;
    }
    EXPECT_FALSE(same(127, 126));
    EXPECT_FALSE(same(252, 'C'));
    EXPECT_FALSE(same(252, 'c'));
    rows_of(252, &first, &last);
    EXPECT_GE(first, 2);
    EXPECT_LE(last, 12);
    EXPECT_GE(last - first, 8);
}

// The built-in font does not clip: a glyph whose cell would leave the screen
// memory is left out whole, and the pen still moves on.
TEST_F(sys_font_test, glyphs_leaving_the_screen_memory_are_left_out) {
    text_colour = 15;
    const std::vector<uint8_t> before = screen;
    for (const auto& [x, y] : {std::pair{-2, 100}, std::pair{100, 585}, std::pair{100, -1},
                               std::pair{1016, 10}}) {
        text_x = x;
        text_y = y;
        font_char(219);
        EXPECT_EQ(text_x, x + 8) << x << "," << y;
    }
    EXPECT_EQ(screen, before);
    text_x = 100;
    text_y = 584;  // the last row that holds a whole cell
    font_char(219);
    EXPECT_EQ(at(108, 599), 15);
}

// --- The proportional font ------------------------------------------------

class text_print_test : public game_test {
protected:
    void load(const bytes& font) {
        install({{"PALETTE.PAL", test_palette()}, {"YAT_FONT.DAT", font}});
        ASSERT_EQ(rhf_open(), 2);
        ::testing::internal::CaptureStdout();
        ASSERT_EQ(rhf_load(), 0);
        ::testing::internal::GetCapturedStdout();
        screen.assign(V_SCREEN_SIZE, BACK);
        v_screen_attach(screen.data());
    }
    uint8_t at(int x, int y) const { return screen[4 + static_cast<size_t>(y) * 640 + x]; }
    // True when the test glyph of `c` sits at (x, y) with BACK around it.
    ::testing::AssertionResult glyph_at(uint8_t c, int x, int y) const {
        const int w = test_glyph_width(c);
        for (int yy = y - 1; yy <= y + TEST_GLYPH_HEIGHT; ++yy) {
            for (int xx = x - 1; xx <= x + w; ++xx) {
                if (xx < 0 || yy < 0 || xx >= 640 || yy >= 600) continue;
                const bool in = xx >= x && xx < x + w && yy >= y && yy < y + TEST_GLYPH_HEIGHT;
                if (in && at(xx, yy) != c) {
                    return ::testing::AssertionFailure() << "no '" << c << "' at " << xx << "," << yy;
                }
                if (!in && at(xx, yy) == c) {
                    return ::testing::AssertionFailure() << "'" << c << "' spills to " << xx << "," << yy;
                }
            }
        }
        return ::testing::AssertionSuccess();
    }
    size_t touched() const {
        size_t n = 0;
        for (size_t i = 4; i < screen.size(); ++i) n += screen[i] != BACK;
        return n;
    }
    std::vector<uint8_t> screen;
};

TEST_F(text_print_test, pen_rules_for_gap_line_feed_and_return) {
    load(test_font());
    const int wa = test_glyph_width('A'), wb = test_glyph_width('B');

    text_print(100, 50, "\x1a");
    EXPECT_EQ(text_x, 100);
    EXPECT_EQ(text_y, 50);
    EXPECT_EQ(touched(), 0u);

    text_print(100, 50, "AB\rD\x1a");
    EXPECT_TRUE(glyph_at('A', 100, 50));
    EXPECT_TRUE(glyph_at('B', 100 + wa + 2, 50));
    EXPECT_TRUE(glyph_at('D', 100 + wa + 2 + wb + 2, 72));
    EXPECT_EQ(text_x, 100 + wa + 2 + wb + 2 + test_glyph_width('D') + 2);
    EXPECT_EQ(text_y, 72);

    text_print(300, 200, "AB\nD\x1a");
    for (int y = 200; y < 200 + TEST_GLYPH_HEIGHT; ++y) {
        for (int x = 300; x < 300 + wa; ++x) {
            ASSERT_EQ(at(x, y), x < 300 + test_glyph_width('D') ? 'D' : 'A') << x;
        }
    }
    EXPECT_EQ(text_y, 200);

    // The text ends at 26 even with more after it.
    text_print(10, 400, "A\x1a" "B");
    EXPECT_TRUE(glyph_at('A', 10, 400));
    EXPECT_EQ(text_x, 10 + wa + 2);
}

TEST_F(text_print_test, codes_without_glyph_add_no_gap) {
    // A font without a space, and one with a transparent one.
    load(prop_font({{'A', test_glyph('A')}, {'B', test_glyph('B')}, {0x80, test_glyph('C')}}, 256));
    const int wa = test_glyph_width('A');
    text_print(20, 20, "A B\x1a");
    EXPECT_TRUE(glyph_at('B', 20 + wa + 2, 20));
    // Bytes from 128 on have no glyph, whatever the table holds past 127.
    text_print(20, 100, "A\x80\xff" "B\x1a");
    EXPECT_TRUE(glyph_at('B', 20 + wa + 2, 100));
    for (size_t i = 4; i < screen.size(); ++i) ASSERT_NE(screen[i], 'C');
}

TEST_F(text_print_test, space_glyph_is_a_transparent_gap) {
    load(test_font());
    const int wa = test_glyph_width('A');
    text_print(20, 20, "A B\x1a");
    EXPECT_TRUE(glyph_at('B', 20 + wa + 2 + 4 + 2, 20));
    for (int x = 20 + wa; x < 20 + wa + 8; ++x) EXPECT_EQ(at(x, 25), BACK) << x;
}

TEST_F(text_print_test, glyphs_that_would_leave_v_screen_are_not_drawn) {
    load(test_font());
    const int wa = test_glyph_width('A');
    // Right edge: the glyph that just fits is drawn, the next one is not,
    // and the pen still moves on.
    text_print(static_cast<uint16_t>(640 - wa), 10, "AA\x1a");
    EXPECT_TRUE(glyph_at('A', 640 - wa, 10));
    EXPECT_EQ(text_x, 640 + 2 * (wa + 2) - wa);
    // Bottom edge, and lines pushed below it.
    text_print(10, 600 - TEST_GLYPH_HEIGHT, "A\x1a");
    EXPECT_TRUE(glyph_at('A', 10, 600 - TEST_GLYPH_HEIGHT));
    text_print(50, 590, "A\x1a");
    text_print(60, 580, "\r\r\rA\x1a");
    text_print(65535, 65535, "A\x1a");
    EXPECT_EQ(touched(), static_cast<size_t>(2 * wa * TEST_GLYPH_HEIGHT));
}

TEST_F(text_print_test, damaged_font_entries_count_as_missing_glyphs) {
    const int wb = test_glyph_width('B');
    bytes cut = test_glyph('A');
    cut.resize(cut.size() - 1);  // the last row loses half its end pair
    bytes wide = test_glyph('A');
    wide[0] = 2;  // narrower than its runs
    bytes far = prop_font({{'B', test_glyph('B')}});
    far[4 * 'A'] = 0xF0;  // an offset past the entry
    far[4 * 'A' + 1] = 0xFF;
    struct {
        const char* what;
        bytes font;
        bool b_drawn;
    } cases[] = {
        {"a glyph cut short", prop_font({{'B', test_glyph('B')}, {'A', cut}}), true},
        {"a glyph wider than its width", prop_font({{'A', wide}, {'B', test_glyph('B')}}), true},
        {"an offset outside the entry", far, true},
        {"a table of fewer than 128 offsets", prop_font({{'A', test_glyph('A')}, {'B', test_glyph('B')}}, 66), false},
        {"a table cut in the middle", bytes(300, 0), false},
    };
    for (const auto& c : cases) {
        tav_reset();
        sim_reset();
        load(c.font);
        text_print(40, 40, "AB\x1a");
        if (c.b_drawn) {
            EXPECT_TRUE(glyph_at('B', 40, 40)) << c.what;
            EXPECT_EQ(touched(), static_cast<size_t>(wb * TEST_GLYPH_HEIGHT)) << c.what;
            EXPECT_EQ(text_x, 40 + wb + 2) << c.what;
        } else {
            EXPECT_EQ(touched(), 0u) << c.what;
            EXPECT_EQ(text_x, 40) << c.what;
        }
    }
}

TEST_F(text_print_test, no_font_entry_draws_nothing) {
    install({{"PALETTE.PAL", test_palette()}});
    ASSERT_EQ(rhf_open(), 1);
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(rhf_load(), 0);
    ::testing::internal::GetCapturedStdout();
    std::vector<uint8_t> buf(4 + 640 * 600, BACK);
    v_screen = buf.data();
    text_x = 7;
    text_print(100, 100, "AB\x1a");
    EXPECT_EQ(text_x, 7);
    EXPECT_EQ(buf, std::vector<uint8_t>(4 + 640 * 600, BACK));
}

}  // namespace
