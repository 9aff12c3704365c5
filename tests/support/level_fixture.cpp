// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/level_fixture.h"

namespace {

// A negative count means "use the list's size"; any other value, 0 included, is stored as given
// while the whole list is still written after it.
uint16_t stored(int32_t count, size_t size) {
    return static_cast<uint16_t>(count >= 0 ? count : static_cast<int32_t>(size));
}

}  // namespace

void put_wave_record(bytes& b, const wave_record& record) {
    put_u16(b, static_cast<uint16_t>(record.size()));
    for (const wave_spawn& s : record) {
        put_u16(b, s.type);
        put_u16(b, s.x);
        put_u16(b, s.y);
    }
}

bytes build_level(const level_desc& level) {
    bytes b;
    // The default is five above the number of records written: two waves store 7.
    put_u16(b, stored(level.wave_count, level.waves.size() + 5));
    for (const wave_record& rec : level.waves) put_wave_record(b, rec);
    put_u16(b, stored(level.tile_count, level.tiles.size()));
    for (const tile_desc& t : level.tiles) {
        put_str(b, t.name, 8);
        put_u16(b, t.flags);
    }
    put_u16(b, stored(level.layer_count, level.layers.size()));
    for (const layer_desc& l : level.layers) {
        put_u16(b, l.rows);
        // Exactly rows x 5 cells of 4 bytes are written, so 2 rows take 40 bytes; missing cells
        // become zero cells and surplus ones are dropped.
        for (uint32_t i = 0; i < l.rows * 5u; ++i) {
            const map_cell c = i < l.cells.size() ? l.cells[i] : map_cell{};
            b.push_back(c.flags);
            b.push_back(c.unused);
            put_u16(b, c.tile);
        }
    }
    return b;
}

bytes minimal_level(uint16_t rows, const std::vector<wave_record>& waves) {
    return build_level(level_desc{.waves = waves,
                                  .tiles = {{"T0", 1}},  // kept in run-length form
                                  .layers = {plain_layer(rows)}});
}

map_cell cell(uint16_t tile, bool overlay) {
    return map_cell{static_cast<uint8_t>(overlay ? 1 : 0), 0, tile};
}

layer_desc plain_layer(uint16_t rows, uint16_t tile) {
    return layer_desc{rows, std::vector<map_cell>(rows * 5u, cell(tile))};
}
