// SPDX-License-Identifier: GPL-2.0-or-later
// The one level builder: "LEVEL.YAT" entries built on the spot, for the
// loader, the scroll step, the renderer, the objects and the tools.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "res/level.h"
#include "tests/support/bytes.h"
#include "tests/support/images.h"

// One spawn of a wave record: a spawn type, the x it gets, and the
// distance that becomes its y (86 - y at release, with layer 0 at pos 0).
struct wave_spawn {
    uint16_t type;
    uint16_t x;
    uint16_t y;
};
using wave_record = std::vector<wave_spawn>;

struct tile_desc {
    std::string name;  // up to 8 bytes, stored without ".HPX"
    uint16_t flags;    // bit 0: kept in run-length form
};

struct layer_desc {
    uint16_t rows;
    std::vector<map_cell> cells;  // padded with zero cells to rows x 5
};

// A "LEVEL.YAT" entry. The counts default to the sizes of the lists; set
// one to store a count that the lists do not match.
struct level_desc {
    std::vector<wave_record> waves = {};
    std::vector<tile_desc> tiles = {};
    std::vector<layer_desc> layers = {};
    int32_t wave_count = -1;   // stored value; default waves + 5
    int32_t tile_count = -1;
    int32_t layer_count = -1;
};
bytes build_level(const level_desc& level);
// One wave record as the file and the loaded script hold it: its spawn
// count, then type, x and y of each spawn.
void put_wave_record(bytes& b, const wave_record& record);

// A level with one run-length tile "T0" and one layer of `rows` rows of
// tile 0. Wave record i is released as layer 0 moves on by its (i + 1)th
// tile row, at pass 64 (i + 1) of a game.
bytes minimal_level(uint16_t rows = 10, const std::vector<wave_record>& waves = {});

inline bool operator==(const map_cell& a, const map_cell& b) {
    return a.flags == b.flags && a.unused == b.unused && a.tile == b.tile;
}

// One cell of a layer map.
map_cell cell(uint16_t tile, bool overlay = false);
// A layer of `rows` rows all showing `tile`.
layer_desc plain_layer(uint16_t rows, uint16_t tile = 0);
