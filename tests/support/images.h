// SPDX-License-Identifier: GPL-2.0-or-later
// Images and palettes built on the spot: one picture description, written
// out as a run-length or a raw image.
#pragma once

#include <cstdint>
#include <functional>

#include "tests/support/bytes.h"

// A picture: the colour of each pixel, or -1 for a transparent one.
struct tile_art {
    uint16_t width = 128;
    uint16_t height = 128;
    std::function<int(int x, int y)> pixel;
};
// The run-length image of the art: runs of one colour as fills of up to
// 128 pixels, transparent pixels as skips, every row ended by its
// end-of-row pair.
bytes encode_rle(const tile_art& art);
// The raw image of the art, transparent pixels as colour 0.
bytes encode_raw(const tile_art& art);
// A run-length image of one colour, any width.
bytes solid_image(uint16_t width, uint16_t height, uint8_t colour);
// Horizontal stripes: row y has colour base + y % period, and the columns
// from `hole_from` up to `hole_to` are transparent.
tile_art stripes(uint8_t base, int period, int hole_from = 0, int hole_to = 0,
                 uint16_t height = 128);
// A 768-byte palette of 6-bit triples: index i is (i & 63, (i >> 2) & 63, 63 - (i & 63)).
bytes test_palette();
