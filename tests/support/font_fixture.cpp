// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/font_fixture.h"

bytes prop_font(const std::map<uint8_t, bytes>& glyphs, uint32_t codes) {
    bytes table, images;
    // Offsets count from the start of the entry: with 128 codes the first image lies at byte 512.
    const uint32_t base = codes * 4;
    for (uint32_t c = 0; c < codes; ++c) {
        const auto it = glyphs.find(static_cast<uint8_t>(c));
        // The cast above wraps, so code 256 would find glyph 0 without the range check.
        if (c > 255 || it == glyphs.end()) {
            put_u32(table, 0);
            continue;
        }
        put_u32(table, base + static_cast<uint32_t>(images.size()));
        images.insert(images.end(), it->second.begin(), it->second.end());
    }
    table.insert(table.end(), images.begin(), images.end());
    return table;
}

uint16_t test_glyph_width(uint8_t c) { return static_cast<uint16_t>(3 + c % 5); }

bytes test_glyph(uint8_t c) { return solid_image(test_glyph_width(c), TEST_GLYPH_HEIGHT, c); }

bytes test_font() {
    std::map<uint8_t, bytes> glyphs;
    for (uint8_t c = 'A'; c <= 'Z'; ++c) glyphs[c] = test_glyph(c);
    for (uint8_t c = 'a'; c <= 'z'; ++c) glyphs[c] = test_glyph(c);
    for (uint8_t c = '0'; c <= '9'; ++c) glyphs[c] = test_glyph(c);
    bytes space;
    put_u16(space, 4);
    put_u16(space, TEST_GLYPH_HEIGHT);
    for (int r = 0; r < TEST_GLYPH_HEIGHT; ++r) {
        // Each row is a skip of 4 pixels (0, 4) and the end-of-row pair (0, 0).
        for (uint8_t b : {0, 4, 0, 0}) space.push_back(b);
    }
    glyphs[' '] = space;
    return prop_font(glyphs);
}
