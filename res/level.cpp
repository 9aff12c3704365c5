// SPDX-License-Identifier: GPL-2.0-or-later
// The level loader: "LEVEL.YAT" read field by field into the wave script,
// the tile table (with the decoded tiles in patch_zone) and the layer maps.
//
// Every count is checked against its table and against what is left of
// the entry the moment it is read, so that the scroll step, the wave
// release and the renderer can trust the level without tests of their own.

#include "res/level.h"

#include <cstdio>
#include <cstring>

#include "core/core.h"
#include "core/reader.h"
#include "res/rhf.h"
#include "res/scroll.h"

uint8_t* wave_script;
uint32_t wave_script_end;
tile_entry tile_table[MAX_TILES];
uint16_t tile_count;
uint8_t* patch_zone;
map_cell layer_map[MAX_LAYERS][MAX_ROWS * MAP_COLUMNS];
map_cell* layer_cells[MAX_LAYERS];
uint16_t layer_count;

namespace {

constexpr uint32_t SPAWN_SIZE = 6;  // type, x, y
constexpr uint32_t TILE_ENTRY_SIZE = 10;
constexpr uint32_t CELL_SIZE = 4;
constexpr uint16_t TILE_SIDE = 128;
constexpr uint16_t EMPTY_WAVE_RECORDS = 5;  // the wave count stores records + 5

bool fail(const char* message) {
    error_box(message, main_window);
    return false;
}

// A tile's name comes from the file: a damaged one could carry control
// bytes into the box and the terminal, so each byte outside 32..126 is
// shown as \xHH. Eight name bytes and ".HPX" fit in SHOWN_NAME_SIZE.
constexpr size_t SHOWN_NAME_SIZE = 8 * 4 + 4 + 1;

// The box for a tile: the message with the tile's shown name in its %s.
bool fail_tile(const char* format, const char* name) {
    char shown[SHOWN_NAME_SIZE];
    core_shown_name(name, shown, sizeof shown);
    char message[96];
    std::snprintf(message, sizeof message, format, shown);
    return fail(message);
}

bool load_waves(byte_reader& r) {
    wave_script = static_cast<uint8_t*>(mem_alloc(WAVE_SCRIPT_SIZE));
    if (!wave_script) return fail("! failed to alloc wave_script");
    put_le16(wave_script, 0);  // the empty record that a wrap of layer 0 replays
    uint32_t end = 2;

    const uint16_t wave_count = read_u16(r);
    for (uint16_t n = EMPTY_WAVE_RECORDS; n < wave_count; ++n) {
        const uint16_t spawns = read_u16(r);
        const uint32_t body = spawns * SPAWN_SIZE;
        if (!reader_has(r, body)) {
            return fail("! level.yat ends inside the wave script");
        }
        if (2 + body > WAVE_SCRIPT_SIZE - end) {
            return fail("! wave script longer than 16384 bytes");
        }
        put_le16(wave_script + end, spawns);
        read_bytes(r, wave_script + end + 2, body);  // three u16 per spawn, as stored
        end += 2 + body;
    }
    if (r.failed) return fail("! level.yat ends inside the wave script");
    wave_script_end = end;
    wave_start();
    return true;
}

// A tile that is decoded into patch_zone must fill every row of its 128
// columns, and its rows must fit in one slot.
bool check_decodable(const char* name, const uint8_t* data, uint32_t size) {
    const uint16_t width = hpx_width(data);
    const uint16_t height = hpx_height(data);
    if (width != TILE_SIDE) return fail_tile("! tile %s is not 128 pixels wide", name);
    if (height > TILE_SIDE) return fail_tile("! tile %s is higher than 128 rows", name);
    if (!hpx_check(data, size, true)) {
        return fail_tile("! tile %s has rows short of 128 pixels", name);
    }
    return true;
}

bool load_tiles(byte_reader& r) {
    const uint16_t count = read_u16(r);
    if (r.failed) return fail("! level.yat ends inside the tile list");
    if (count > MAX_TILES) return fail("! more than 1024 tiles");
    // Every map cell beyond a layer's rows shows tile 0, so there must be one.
    if (count == 0) return fail("! level.yat has no tiles");
    if (!reader_has(r, count * TILE_ENTRY_SIZE)) {
        return fail("! level.yat ends inside the tile list");
    }
    tile_count = count;

    uint32_t decoded = 0;
    for (uint16_t i = 0; i < tile_count; ++i) {
        char name[8 + 1 + 4];
        read_bytes(r, name, 8);
        name[8] = 0;
        std::strcat(name, ".HPX");  // lands on the name's first zero byte
        const uint16_t flags = read_u16(r);
        tile_table[i].rle = flags & 1;

        const hpx_sprite* image = hpx_find(name);
        if (!image) return fail_tile("%s", name);
        if (tile_table[i].rle) {
            // Run-length tiles are clipped at the top and the bottom only: one
            // wider than its cell would paint past the right edge.
            if (hpx_width(image) > TILE_SIDE) {
                return fail_tile("! tile %s is wider than 128 pixels", name);
            }
            tile_table[i].image = image;
            continue;
        }
        if (decoded == MAX_DECODED_TILES) return fail("! more than 62 tiles to decode");
        uint32_t size = 0;
        const uint8_t* data = rhf_find_sized(name, &size);
        if (!check_decodable(name, data, size)) return false;
        hpx_sprite* slot = patch_zone + decoded * PATCH_SLOT_SIZE;
        rle_to_raw(slot, data);
        tile_table[i].image = slot;
        ++decoded;
    }
    return true;
}

bool load_layers(byte_reader& r) {
    layer_cells[0] = layer_map[0];
    layer_cells[1] = layer_map[1];
    const uint16_t count = read_u16(r);
    if (r.failed) return fail("! level.yat ends before its layers");
    if (count > MAX_LAYERS) return fail("! more than 2 layers");
    layer_count = count;
    for (uint16_t i = 0; i < count; ++i) {
        const uint16_t rows = read_u16(r);
        if (r.failed) return fail("! level.yat ends inside a layer");
        if (rows > MAX_ROWS) return fail("! more than 1024 rows in a layer");
        const uint32_t cells = rows * MAP_COLUMNS;
        if (!reader_has(r, cells * CELL_SIZE)) {
            return fail("! level.yat ends inside a layer");
        }
        scroll_layer_load(i, rows);
        map_cell* out = layer_cells[i];
        for (uint32_t c = 0; c < cells; ++c) {
            out[c].flags = read_u8(r);
            out[c].unused = read_u8(r);
            out[c].tile = read_u16(r);
            if (out[c].tile >= tile_count) {
                return fail("! tile index not below the tile count");
            }
        }
    }
    return true;
}

}  // namespace

bool level_load() {
    uint32_t size = 0;
    const uint8_t* data = rhf_find_sized("LEVEL.YAT", &size);
    if (!data) return fail("! failed to get level.yat resource");
    byte_reader r = reader_over(data, size);

    if (!load_waves(r)) return false;
    patch_zone = static_cast<uint8_t*>(mem_alloc(PATCH_ZONE_SIZE));
    if (!patch_zone) return fail("! failed to alloc patch_zone");
    if (!load_tiles(r)) return false;
    return load_layers(r);
}

void level_reset() {
    wave_script = nullptr;
    wave_script_end = 0;
    std::memset(tile_table, 0, sizeof tile_table);
    tile_count = 0;
    patch_zone = nullptr;
    std::memset(layer_map, 0, sizeof layer_map);
    layer_cells[0] = layer_cells[1] = nullptr;
    layer_count = 0;
}
