// SPDX-License-Identifier: GPL-2.0-or-later
// The content tools' images: PNG in, run-length HPX out, and back again,
// checked against the game's own image check and decoder.

#include <algorithm>
#include <cstring>

#include "tests/support/harness.h"
#include "tools/hpx.h"
#include "tools/png_io.h"
#include "video/sprite.h"

namespace {

using namespace tool;

palette grey_palette() {
    palette p;
    for (int i = 0; i < 256; ++i) {
        for (int c = 0; c < 3; ++c) p.rgb6[i * 3 + c] = static_cast<uint8_t>(i / 4);
    }
    // Give every index a colour of its own, so matching by colour is exact.
    for (int i = 0; i < 256; ++i) p.rgb6[i * 3 + 2] = static_cast<uint8_t>(i % 4 * 16);
    return p;
}

// Rows that exercise every way of cutting runs: fills longer than 128,
// literal stretches longer than 127, skips longer than 255, transparency
// at both ends, pairs of equal pixels, and a row that is all transparent.
image8 awkward_image() {
    const uint16_t w = 300, h = 7;
    image8 im = image_blank(w, h);
    for (uint32_t x = 0; x < w; ++x) {
        const auto set = [&](uint32_t y, uint8_t v) {
            im.index[y * w + x] = v;
            im.opaque[y * w + x] = 1;
        };
        set(0, 9);                                        // one fill of 300
        set(1, static_cast<uint8_t>(x * 7 % 255));        // all literal
        if (x >= 280) set(2, 3);                          // a skip of 280 first
        if (x < 10 || x > 200) set(3, static_cast<uint8_t>(x / 2));  // pairs
        if (x % 3 == 0) set(5, 0);                        // index 0 is opaque
        if (x == 299) set(6, 200);
    }
    return im;  // row 4 stays transparent
}

// How the encoder cuts one row into runs: literal runs as long as they can
// be, fills only for long stretches of one colour or for a whole span, and
// with full_rows off no trailing skip. '.' is transparent, a letter is an
// index ('a' = 1), a digit d stands for d copies of the letter before it
// times ten ("b3" is 30 pixels of index 2).
std::vector<uint8_t> row_pixels(const std::string& art, std::vector<uint8_t>* opaque) {
    std::vector<uint8_t> index;
    opaque->clear();
    for (size_t i = 0; i < art.size(); ++i) {
        const char c = art[i];
        if (c >= '1' && c <= '9') {
            for (int k = 1; k < (c - '0') * 10; ++k) {
                index.push_back(index.back());
                opaque->push_back(1);
            }
            continue;
        }
        index.push_back(c == '.' ? 0 : static_cast<uint8_t>(c - 'a' + 1));
        opaque->push_back(c != '.');
    }
    return index;
}

TEST(hpx_tool, rows_are_cut_into_long_literals_and_fills_that_pay) {
    // One literal run of these pixels, then the end pair.
    const auto literal_row = [](const std::vector<uint8_t>& px) {
        // Sized at once: GCC 12 takes an insert into a one-byte vector for
        // a copy out of its bounds (-Warray-bounds).
        bytes b(px.size() + 3, 0);
        b[0] = static_cast<uint8_t>(px.size());
        std::copy(px.begin(), px.end(), b.begin() + 1);
        return b;
    };
    std::vector<uint8_t> twenty_inside = {2};
    twenty_inside.insert(twenty_inside.end(), 20, 1);
    twenty_inside.push_back(3);
    struct row_case {
        const char* what;
        std::string art;
        bool full_rows;
        bytes runs;  // the row's bytes, end pair included
    };
    const row_case cases[] = {
        {"a span of one colour is a fill", "..ccc..", false, {0, 2, 0xFD, 3, 0, 0}},
        {"trailing skips are kept for full rows", "..ccc..", true, {0, 2, 0xFD, 3, 0, 2, 0, 0}},
        {"short repeats stay inside the literal", "bccbbbd", false,
         literal_row({2, 3, 3, 2, 2, 2, 4})},
        {"20 equal pixels inside a span stay literal", "ba2c", false,
         literal_row(twenty_inside)},
        {"an all-transparent row is only its end pair", "....", false, {0, 0}},
        {"an all-transparent full row is skipped whole", "....", true, {0, 4, 0, 0}},
    };
    for (const row_case& c : cases) {
        std::vector<uint8_t> opaque;
        const std::vector<uint8_t> index = row_pixels(c.art, &opaque);
        image8 im = image_blank(static_cast<uint16_t>(index.size()), 1);
        im.index = index;
        im.opaque = opaque;
        const std::string hpx = hpx_encode(im, c.full_rows);
        EXPECT_EQ(bytes(hpx.begin() + 4, hpx.end()), c.runs) << c.what;
        // Either way the image draws the same and passes the game's check.
        image8 back;
        bool full = false;
        std::string why;
        ASSERT_TRUE(hpx_decode(reinterpret_cast<const uint8_t*>(hpx.data()), hpx.size(), &back,
                               &full, &why))
            << c.what << ": " << why;
        EXPECT_EQ(back.opaque, im.opaque) << c.what;
        EXPECT_TRUE(hpx_check(reinterpret_cast<const uint8_t*>(hpx.data()),
                              static_cast<uint32_t>(hpx.size()), c.full_rows))
            << c.what;
    }
}

TEST(hpx_tool, long_stretches_become_fills_and_wide_literals_split_evenly) {
    // 128 different pixels: two literal runs of 64, not 127 and 1.
    image8 wide = image_blank(128, 1);
    for (uint32_t x = 0; x < 128; ++x) {
        wide.index[x] = static_cast<uint8_t>(x);
        wide.opaque[x] = 1;
    }
    const std::string w = hpx_encode(wide, false);
    ASSERT_EQ(w.size(), 4u + 65 + 65 + 2);
    EXPECT_EQ(static_cast<uint8_t>(w[4]), 64);
    EXPECT_EQ(static_cast<uint8_t>(w[4 + 65]), 64);

    // 100 equal pixels between two different ones: literal, fill, literal.
    image8 band = image_blank(102, 1);
    for (uint32_t x = 0; x < 102; ++x) {
        band.index[x] = x == 0 ? 5 : x == 101 ? 6 : 7;
        band.opaque[x] = 1;
    }
    const std::string b = hpx_encode(band, false);
    EXPECT_EQ(bytes(b.begin() + 4, b.end()),
              (bytes{1, 5, static_cast<uint8_t>(256 - 100), 7, 1, 6, 0, 0}));
}

// PNG files go into a fresh folder for each test.
class hpx_png_test : public game_test {};

std::vector<uint8_t> decode_with_game(const std::string& hpx) {
    std::vector<uint8_t> raw(4 + 300 * 7, 0xEE);
    rle_to_raw(raw.data(), reinterpret_cast<const uint8_t*>(hpx.data()));
    return raw;
}

TEST(hpx_tool, encoding_passes_the_games_check_and_decodes_the_same_both_ways) {
    const image8 im = awkward_image();
    const std::string hpx = hpx_encode(im);
    const auto* data = reinterpret_cast<const uint8_t*>(hpx.data());
    EXPECT_TRUE(hpx_check(data, static_cast<uint32_t>(hpx.size()), true));

    image8 back;
    bool full = false;
    std::string why;
    ASSERT_TRUE(hpx_decode(data, hpx.size(), &back, &full, &why)) << why;
    EXPECT_TRUE(full);
    const std::vector<uint8_t> raw = decode_with_game(hpx);
    for (size_t i = 0; i < im.index.size(); ++i) {
        ASSERT_EQ(back.opaque[i], im.opaque[i]) << "pixel " << i;
        if (im.opaque[i]) {
            ASSERT_EQ(back.index[i], im.index[i]) << "pixel " << i;
        }
        // The game turns skips into index 0.
        ASSERT_EQ(raw[4 + i], im.opaque[i] ? im.index[i] : 0) << "pixel " << i;
    }
}

TEST_F(hpx_png_test, png_to_hpx_to_png_gives_the_same_pixels) {
    const palette pal = grey_palette();
    const image8 im = awkward_image();
    tool_error err;
    // The source as an editor keeps it: indexed, index 255 (which the
    // image does not use) transparent.
    std::vector<uint8_t> index = im.index;
    for (size_t i = 0; i < index.size(); ++i) {
        if (!im.opaque[i]) index[i] = 255;
    }
    ASSERT_TRUE(png_save_indexed("in.png", im.width, im.height, index, palette_rgba(pal, 255), &err))
        << error_text(err);

    image8 loaded;
    ASSERT_TRUE(image_load_png("in.png", &pal, &loaded, &err)) << error_text(err);
    EXPECT_EQ(loaded.opaque, im.opaque);
    const std::string hpx = hpx_encode(loaded);
    image8 decoded;
    bool full = false;
    std::string why;
    ASSERT_TRUE(hpx_decode(reinterpret_cast<const uint8_t*>(hpx.data()), hpx.size(), &decoded, &full, &why));
    ASSERT_TRUE(image_save_png("out.png", decoded, pal, &err)) << error_text(err);

    for (const palette* with : {&pal, static_cast<const palette*>(nullptr)}) {
        image8 again;
        ASSERT_TRUE(image_load_png("out.png", with, &again, &err)) << error_text(err);
        EXPECT_EQ(again.opaque, im.opaque);
        for (size_t i = 0; i < im.index.size(); ++i) {
            if (im.opaque[i]) {
                ASSERT_EQ(again.index[i], im.index[i]) << "pixel " << i;
            }
        }
    }
}

TEST_F(hpx_png_test, true_colour_pngs_are_read_by_colour) {
    const palette pal = grey_palette();
    const std::vector<uint8_t> colours = palette_rgba(pal);
    // Pixels 0 and 1 in colours 17 and 200, pixel 2 transparent.
    std::vector<uint8_t> rgba(3 * 4, 0);
    std::memcpy(&rgba[0], &colours[17 * 4], 3);
    std::memcpy(&rgba[4], &colours[200 * 4], 3);
    rgba[3] = rgba[7] = 255;
    tool_error err;
    ASSERT_TRUE(png_save_rgba("rgb.png", 3, 1, rgba, &err));
    image8 im;
    ASSERT_TRUE(image_load_png("rgb.png", &pal, &im, &err)) << error_text(err);
    EXPECT_EQ(im.index[0], 17);
    EXPECT_EQ(im.index[1], 200);
    EXPECT_EQ(im.opaque, (std::vector<uint8_t>{1, 1, 0}));
    EXPECT_FALSE(image_load_png("rgb.png", nullptr, &im, &err));
    EXPECT_EQ(error_text(err), "rgb.png: a true-colour PNG needs the palette to be read");
}

TEST_F(hpx_png_test, bad_pngs_are_named_with_the_pixel_at_fault) {
    const palette pal = grey_palette();
    struct row {
        uint8_t r, g, b, a;
        const char* message;
    };
    const row rows[] = {
        {255, 0, 0, 255, "bad.png: pixel (1, 0) has the colour #ff0000, which is not in the palette"},
        {0, 0, 0, 128, "bad.png: pixel (1, 0) is partly transparent (alpha 128); use 0 or 255"},
    };
    for (const row& r : rows) {
        std::vector<uint8_t> rgba = {0, 0, 0, 255, r.r, r.g, r.b, r.a};
        tool_error err;
        ASSERT_TRUE(png_save_rgba("bad.png", 2, 1, rgba, &err));
        image8 im;
        EXPECT_FALSE(image_load_png("bad.png", &pal, &im, &err));
        EXPECT_EQ(error_text(err), r.message);
    }
    write_file("text.png", bytes{'n', 'o', 't'});
    image8 im;
    tool_error err;
    EXPECT_FALSE(image_load_png("text.png", &pal, &im, &err));
    EXPECT_EQ(error_text(err), "text.png: not a PNG file");
}

TEST(hpx_tool, damaged_images_are_refused) {
    struct row {
        bytes data;
        const char* why;
    };
    const row rows[] = {
        {{4, 0}, "shorter than its 4-byte header"},
        {{4, 0, 1, 0, 0xFC, 1}, "row 0 runs past the end of the data"},
        {{4, 0, 1, 0, 0xFB, 1, 0, 0}, "row 0 is wider than the image"},
        {{4, 0, 1, 0, 3, 1, 2}, "row 0 runs past the end of the data"},
        {{4, 0, 1, 0, 0, 5, 0, 0}, "row 0 is wider than the image"},
        {{4, 0, 2, 0, 0, 0, 1, 0}, "row 1 runs past the end of the data"},
        // Refused before the pixels are allocated: a short entry claiming
        // many rows, and a picture of 4 GB.
        {{4, 0, 2, 0, 0, 0}, "claims 2 rows, but its 2 bytes of rows hold at most 1"},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0, 0}, "claims 65535 rows, but its 2 bytes of rows hold at most 1"},
        {{0xFF, 0xFF, 1, 0}, "claims 1 rows, but its 0 bytes of rows hold at most 0"},
        {{4, 0, 1, 0, 0, 0, 7}, "1 bytes follow the last row"},
    };
    for (const row& r : rows) {
        image8 im;
        bool full = true;
        std::string why;
        EXPECT_FALSE(hpx_decode(r.data.data(), r.data.size(), &im, &full, &why));
        EXPECT_EQ(why, r.why);
    }
    // 65535 x 65535 with an end pair for every row.
    bytes huge = {0xFF, 0xFF, 0xFF, 0xFF};
    huge.resize(4 + 2 * 65535, 0);
    image8 big;
    bool big_full = true;
    std::string big_why;
    EXPECT_FALSE(hpx_decode(huge.data(), huge.size(), &big, &big_full, &big_why));
    EXPECT_EQ(big_why, "65535 x 65535 is too large to draw");
    // A short row is allowed, but it is not a full one.
    const bytes short_row = {4, 0, 1, 0, 0xFE, 3, 0, 0};
    image8 im;
    bool full = true;
    std::string why;
    EXPECT_TRUE(hpx_decode(short_row.data(), short_row.size(), &im, &full, &why));
    EXPECT_FALSE(full);
}

}  // namespace
