// SPDX-License-Identifier: GPL-2.0-or-later
// The level "LEVEL.YAT": its text source, its binary form and the limits
// that the game's loader sets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/diag.h"

namespace tool {

constexpr uint32_t LEVEL_MAX_TILES = 1024;
constexpr uint32_t LEVEL_MAX_RAW_TILES = 62;  // decoded tiles fill patch_zone
constexpr uint32_t LEVEL_MAX_ROWS = 1024;
constexpr uint32_t LEVEL_COLUMNS = 5;
constexpr uint32_t LEVEL_SCRIPT_SIZE = 16384;  // the copied wave records

struct level_spawn {
    uint16_t type = 0;
    uint16_t x = 0;
    uint16_t y = 0;  // how far above the top edge it starts: y_object = 86 - y
};

struct level_tile {
    std::string name;  // archive entry without ".HPX", 1 to 8 characters
    uint16_t flags = 0;  // bit 0: drawn in run-length form
    bool overlay = false;  // text source only: its cells show layer 1
    uint32_t line = 0;     // text source only
    char key = 0;          // text source only
    bool rle() const { return flags & 1; }
};

struct level_cell {
    uint8_t flags = 0;  // bit 0: overlay
    uint16_t tile = 0;
};

struct level_layer {
    std::vector<level_cell> cells;  // rows x 5, row 0 (first seen) first
    uint32_t rows() const { return static_cast<uint32_t>(cells.size() / LEVEL_COLUMNS); }
};

struct level_data {
    std::vector<std::vector<level_spawn>> waves;  // wave records in order
    std::vector<level_tile> tiles;
    std::vector<level_layer> layers;  // 1 or 2
};

// Spawn types by name, for the text source.
struct spawn_kind {
    const char* name;
    uint16_t type;
    uint16_t width;  // the size it shows, for the level picture: the
                     // template's rectangle where it has one
    uint16_t height;
};
const std::vector<spawn_kind>& spawn_kinds();

// Parses the text source; every fault names its line.
bool level_parse_text(const std::string& text, const std::string& file,
                      level_data* out, tool_error* err);
// The binary entry.
std::string level_encode(const level_data& level);
// Reads a binary entry, holding it to every limit of the game's loader.
bool level_decode(const uint8_t* data, size_t size, const std::string& file,
                  level_data* out, tool_error* err);

// How many wave records the game releases from a layer 0 of `rows` rows
// before it wraps round: one per row step but the last.
inline uint32_t level_released_records(uint32_t rows) { return rows > 6 ? rows - 6 : 0; }

}  // namespace tool
