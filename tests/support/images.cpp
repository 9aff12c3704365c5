// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/images.h"

bytes encode_rle(const tile_art& art) {
    bytes b;
    put_u16(b, art.width);
    put_u16(b, art.height);
    for (int y = 0; y < art.height; ++y) {
        int x = 0;
        while (x < art.width) {
            const int c = art.pixel(x, y);
            int n = 1;
            // A skip stores its count in one byte, so it ends at 255. A fill of n is stored as 256
            // - n: a 300-pixel row of one colour becomes fills of 128, 128 and 44, with count
            // bytes 128, 128 and 212.
            const int most = c < 0 ? 255 : 128;
            while (x + n < art.width && n < most && art.pixel(x + n, y) == c) ++n;
            if (c < 0) {
                b.push_back(0);
                b.push_back(static_cast<uint8_t>(n));
            } else {
                b.push_back(static_cast<uint8_t>(256 - n));
                b.push_back(static_cast<uint8_t>(c));
            }
            x += n;
        }
        // A skip of zero ends the row; it cannot be mistaken for a real skip, whose count is at
        // least 1.
        b.push_back(0);
        b.push_back(0);
    }
    return b;
}

bytes encode_raw(const tile_art& art) {
    bytes b;
    put_u16(b, art.width);
    put_u16(b, art.height);
    for (int y = 0; y < art.height; ++y) {
        for (int x = 0; x < art.width; ++x) {
            const int c = art.pixel(x, y);
            b.push_back(static_cast<uint8_t>(c < 0 ? 0 : c));
        }
    }
    return b;
}

bytes solid_image(uint16_t width, uint16_t height, uint8_t colour) {
    return encode_rle(tile_art{width, height, [colour](int, int) { return int{colour}; }});
}

tile_art stripes(uint8_t base, int period, int hole_from, int hole_to,
                 uint16_t height) {
    tile_art art;
    art.height = height;
    // Captured by value, since the function outlives this call's parameters.
    art.pixel = [=](int x, int y) {
        if (x >= hole_from && x < hole_to) return -1;
        return base + y % period;
    };
    return art;
}

bytes test_palette() {
    bytes b;
    // Index 70, for example, gives 6, 17, 57.
    for (int i = 0; i < 256; ++i) {
        b.push_back(static_cast<uint8_t>(i & 63));
        b.push_back(static_cast<uint8_t>((i >> 2) & 63));
        b.push_back(static_cast<uint8_t>(63 - (i & 63)));
    }
    return b;
}
