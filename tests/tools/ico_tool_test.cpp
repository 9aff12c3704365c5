// SPDX-License-Identifier: GPL-2.0-or-later
// The Windows icon made from an image: how the image is fitted into each
// size, and the .ico file's directory, bitmaps, masks and PNG.

#include <cstring>

#include "tests/support/harness.h"
#include "tests/support/process.h"
#include "tools/ico.h"
#include "tools/png_io.h"

namespace {

using namespace tool;

png_pixels image(uint32_t w, uint32_t h, const std::vector<uint8_t>& rgba) {
    png_pixels im;
    im.width = w;
    im.height = h;
    im.rgba = rgba;
    return im;
}

const uint8_t* pixel(const std::vector<uint8_t>& rgba, uint32_t size, uint32_t x, uint32_t y) {
    return &rgba[(y * size + x) * 4];
}

TEST(ico_tool, a_small_image_is_enlarged_by_whole_factors_and_centred) {
    // 3 x 2: red, green, blue over three transparent pixels; 16 / 3 gives 5.
    const png_pixels im = image(3, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                                       0, 0, 0, 0,   0, 0, 0, 0,     0, 0, 0, 0});
    const std::vector<uint8_t> out = ico_fit(im, 16);
    ASSERT_EQ(out.size(), 16u * 16 * 4);
    // 15 x 10 from column 0, row 3.
    for (uint32_t y = 0; y < 16; ++y) {
        for (uint32_t x = 0; x < 16; ++x) {
            const uint8_t* p = pixel(out, 16, x, y);
            const bool top_row = x < 15 && y >= 3 && y < 8;
            EXPECT_EQ(p[3], top_row ? 255 : 0) << x << "," << y;
            if (top_row) {
                EXPECT_EQ(p[x / 5], 255) << x << "," << y;
            }
        }
    }
}

TEST(ico_tool, a_large_image_is_averaged_by_coverage_and_opacity) {
    // 6 x 6 into 2: each new pixel covers 3 x 3; in the first block one
    // opaque red pixel among transparent ones of another colour, the rest
    // opaque grey.
    std::vector<uint8_t> rgba;
    for (uint32_t y = 0; y < 6; ++y) {
        for (uint32_t x = 0; x < 6; ++x) {
            const bool block = x < 3 && y < 3;
            const bool red = x == 1 && y == 1;
            if (red) rgba.insert(rgba.end(), {200, 0, 0, 255});
            else if (block) rgba.insert(rgba.end(), {0, 0, 255, 0});
            else rgba.insert(rgba.end(), {90, 90, 90, 255});
        }
    }
    const std::vector<uint8_t> out = ico_fit(image(6, 6, rgba), 2);
    const uint8_t* first = pixel(out, 2, 0, 0);
    EXPECT_EQ(first[0], 200);  // the transparent pixels lend no colour
    EXPECT_EQ(first[2], 0);
    EXPECT_EQ(first[3], 28);  // 255 / 9
    const uint8_t* last = pixel(out, 2, 1, 1);
    EXPECT_EQ(std::vector<uint8_t>(last, last + 4), (std::vector<uint8_t>{90, 90, 90, 255}));

    // 48 into 32: pixels partly under a new one count by their share, so
    // an opaque image stays opaque everywhere.
    const std::vector<uint8_t> solid = ico_fit(image(48, 48, std::vector<uint8_t>(48 * 48 * 4, 255)), 32);
    for (size_t i = 0; i < solid.size(); ++i) ASSERT_EQ(solid[i], 255) << i;
}

uint32_t le16(const std::string& s, size_t at) {
    return static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8;
}
uint32_t le32(const std::string& s, size_t at) { return le16(s, at) | le16(s, at + 2) << 16; }

class ico_file_test : public game_test {};

TEST_F(ico_file_test, the_ico_holds_every_size_as_a_bitmap_with_its_mask_and_the_largest_as_png) {
    // 8 x 8, a diagonal of opaque colours on transparency.
    std::vector<uint8_t> rgba(8 * 8 * 4, 0);
    for (uint32_t i = 0; i < 8; ++i) {
        uint8_t* p = &rgba[(i * 8 + i) * 4];
        p[0] = static_cast<uint8_t>(i * 30);
        p[1] = 7;
        p[2] = static_cast<uint8_t>(255 - i);
        p[3] = 255;
    }
    tool_error err;
    ASSERT_TRUE(png_save_rgba("art.png", 8, 8, rgba, &err));
    const process_result r = run_command(shell_quote(TAV_TOOL) + " icon build art.png -o art.ico");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const bytes file = read_file("art.ico");
    const std::string ico(file.begin(), file.end());
    const png_pixels art = image(8, 8, rgba);

    ASSERT_GE(ico.size(), 6u + 16 * 4);
    EXPECT_EQ(le16(ico, 0), 0u);
    EXPECT_EQ(le16(ico, 2), 1u);
    ASSERT_EQ(le16(ico, 4), 4u);
    size_t next = 6 + 16 * 4;
    for (uint32_t i = 0; i < 4; ++i) {
        const size_t entry = 6 + 16 * i;
        const uint32_t size = ICO_SIZES[i];
        EXPECT_EQ(static_cast<uint8_t>(ico[entry]), size & 0xFF) << size;  // 0 for 256
        EXPECT_EQ(le16(ico, entry + 6), 32u) << size;
        const uint32_t bytes_in = le32(ico, entry + 8), offset = le32(ico, entry + 12);
        ASSERT_EQ(offset, next) << size;
        ASSERT_LE(static_cast<size_t>(offset) + bytes_in, ico.size()) << size;
        next = offset + bytes_in;
        const std::vector<uint8_t> want = ico_fit(art, size);

        if (size == 256) {
            ASSERT_EQ(ico.compare(offset, 8, "\x89PNG\r\n\x1a\n"), 0);
            write_file("largest.png", bytes(file.begin() + offset, file.begin() + offset + bytes_in));
            png_pixels got;
            ASSERT_TRUE(png_load("largest.png", &got, &err)) << error_text(err);
            EXPECT_EQ(got.width, 256u);
            EXPECT_EQ(got.rgba, want);
            continue;
        }
        // The bitmap: twice the height, 32 bits; rows bottom up as BGRA,
        // then the mask, a set bit for each transparent pixel.
        EXPECT_EQ(le32(ico, offset), 40u);
        EXPECT_EQ(le32(ico, offset + 4), size);
        EXPECT_EQ(le32(ico, offset + 8), 2 * size);
        EXPECT_EQ(le16(ico, offset + 14), 32u);
        const uint32_t mask_row = (size + 31) / 32 * 4;
        ASSERT_EQ(bytes_in, 40 + size * size * 4 + size * mask_row) << size;
        for (uint32_t y = 0; y < size; ++y) {
            for (uint32_t x = 0; x < size; ++x) {
                const size_t row = size - 1 - y;
                const size_t at = offset + 40 + (row * size + x) * 4;
                const uint8_t* p = pixel(want, size, x, y);
                const uint8_t bgra[4] = {p[2], p[1], p[0], p[3]};
                ASSERT_EQ(std::memcmp(&ico[at], bgra, 4), 0) << size << ": " << x << "," << y;
                const uint8_t mask = static_cast<uint8_t>(
                    ico[offset + 40 + size * size * 4 + row * mask_row + x / 8]);
                ASSERT_EQ((mask >> (7 - x % 8)) & 1, p[3] == 0 ? 1 : 0) << size << ": " << x << "," << y;
            }
        }
    }
    EXPECT_EQ(next, ico.size());

    // What is not an image is reported, and nothing is written.
    write_file("text.png", {'n', 'o'});
    const process_result bad = run_command(shell_quote(TAV_TOOL) + " icon build text.png -o bad.ico");
    EXPECT_EQ(bad.exit_code, 1) << bad.output;
    EXPECT_EQ(bad.output.rfind("text.png: ", 0), 0u) << bad.output;
    EXPECT_TRUE(read_file("bad.ico").empty());
    EXPECT_EQ(run_command(shell_quote(TAV_TOOL) + " icon build art.png").exit_code, 2);
}

}  // namespace
