// SPDX-License-Identifier: GPL-2.0-or-later
// The level "LEVEL.YAT": wave script, tile table, layer maps.
#pragma once

#include <cstdint>

#include "video/sprite.h"

constexpr uint32_t WAVE_SCRIPT_SIZE = 16384;
constexpr uint32_t MAX_TILES = 1024;
constexpr uint32_t MAX_DECODED_TILES = 62;
constexpr uint32_t PATCH_SLOT_SIZE = 16388;  // header + 128 x 128
constexpr uint32_t PATCH_ZONE_SIZE = 1024000;
constexpr uint32_t MAX_LAYERS = 2;
constexpr uint32_t MAX_ROWS = 1024;
constexpr uint32_t MAP_COLUMNS = 5;

// One map cell, four bytes as in the file.
struct map_cell {
    uint8_t flags;  // bit 0: overlay, layer 1 shows through this cell
    uint8_t unused;
    uint16_t tile;  // index into tile_table
};
static_assert(sizeof(map_cell) == 4);

struct tile_entry {
    uint16_t rle;              // 1: drawn run-length from the archive
    const hpx_sprite* image;   // run-length in the archive, or raw in patch_zone
};

extern uint8_t* wave_script;   // leading empty record, then the level's records
extern uint32_t wave_script_end;  // offset just past the copied records
extern tile_entry tile_table[MAX_TILES];
extern uint16_t tile_count;
extern uint8_t* patch_zone;
extern map_cell layer_map[MAX_LAYERS][MAX_ROWS * MAP_COLUMNS];
extern map_cell* layer_cells[MAX_LAYERS];  // the maps in layer_map, from level_load
extern uint16_t layer_count;

// Called by WinMain once, after the archive is loaded. Shows its own box and
// returns false when the level cannot be used.
bool level_load();

void level_reset();
