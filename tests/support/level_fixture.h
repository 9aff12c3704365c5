// Small levels and tile images built on the spot, for the loader, the
// scroll step and the renderer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "res/level.h"
#include "tests/support/harness.h"

struct wave_spawn {
    uint16_t type;
    uint16_t x;
    uint16_t y;
};
using wave_record = std::vector<wave_spawn>;

struct level_tile {
    std::string name;  // up to 8 bytes, stored without ".HPX"
    uint16_t flags;    // bit 0: kept in run-length form
};

struct level_layer {
    uint16_t rows;
    std::vector<map_cell> cells;  // padded with zero cells to rows x 5
};

// A "LEVEL.YAT" entry. The counts default to the sizes of the lists; set
// one to store a count that the lists do not match.
struct level_desc {
    std::vector<wave_record> waves;
    std::vector<level_tile> tiles;
    std::vector<level_layer> layers;
    int32_t wave_count = -1;   // stored value; default waves + 5
    int32_t tile_count = -1;
    int32_t layer_count = -1;
};
bytes build_level(const level_desc& level);

inline bool operator==(const map_cell& a, const map_cell& b) {
    return a.flags == b.flags && a.unused == b.unused && a.tile == b.tile;
}

// One cell of a layer map.
map_cell cell(uint16_t tile, bool overlay = false);
// A layer of `rows` rows all showing `tile`.
level_layer plain_layer(uint16_t rows, uint16_t tile = 0);

// A picture: the colour of each pixel, or -1 for a transparent one.
struct tile_art {
    uint16_t width = 128;
    uint16_t height = 128;
    std::function<int(int x, int y)> pixel;
};
// The run-length image of the art: runs of one colour as fills, transparent
// pixels as skips, every row ended by its end-of-row pair.
bytes encode_rle(const tile_art& art);
// The raw image of the art, transparent pixels as colour 0.
bytes encode_raw(const tile_art& art);
// Horizontal stripes: row y has colour base + y % period, and the columns
// from `hole_from` up to `hole_to` are transparent.
tile_art stripes(uint8_t base, int period, int hole_from = 0, int hole_to = 0,
                 uint16_t height = 128);
