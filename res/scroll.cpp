// SPDX-License-Identifier: GPL-2.0-or-later
// The scroll step of the two background layers, and the wave release that
// each row step of layer 0 performs.

#include "res/scroll.h"

#include "game/objects.h"
#include "core/reader.h"
#include "res/level.h"

scroll_layer scroll_layers[2];
uint32_t wave_cursor;

namespace {

constexpr uint16_t TILE_ROWS = 128;
constexpr int32_t ROWS_ON_SCREEN = 6;  // row .. row + 5
constexpr int32_t SPAWN_Y_BASE = 86;

uint16_t take_u16() {
    const uint8_t* p = wave_script + wave_cursor;
    wave_cursor += 2;
    return le_u16(p);
}

}  // namespace

void scroll_layer_load(uint16_t layer, uint16_t rows) {
    scroll_layer& l = scroll_layers[layer];
    l.rows = rows;
    l.pos = 0;
    l.row = 0;
    l.speed = static_cast<uint16_t>(2 - layer);
}

void wave_start() { wave_cursor = 2; }

void scroll_start() {
    for (scroll_layer& l : scroll_layers) {
        l.delay = 0;
        l.delay_left = 0;
    }
}

void scroll_game_over() {
    for (scroll_layer& l : scroll_layers) l.delay = 2;
}

void scroll_step() {
    for (uint16_t i = 0; i < layer_count; ++i) {
        scroll_layer& layer = scroll_layers[i];
        if (layer.delay_left != 0) {
            --layer.delay_left;
            continue;
        }
        layer.delay_left = layer.delay;
        layer.pos = static_cast<uint16_t>(layer.pos + layer.speed);
        if (layer.pos < TILE_ROWS) continue;
        layer.pos = static_cast<uint16_t>(layer.pos - TILE_ROWS);
        ++layer.row;
        // Signed, so that a layer of fewer than 6 rows wraps at every step.
        if (static_cast<int32_t>(layer.row) >
            static_cast<int32_t>(layer.rows) - ROWS_ON_SCREEN) {
            layer.row = 0;
            if (i == 0) wave_cursor = 0;  // the leading empty record
        }
        if (i == 0) wave_release();
    }
}

// The loader copies whole records only, and the cursor always stands at the
// start of one, so a record found before wave_script_end is there in full.
// A cycle of layer 0 longer than the script finds nothing more: those
// records count as empty, and the cursor waits for the wrap.
void wave_release() {
    if (wave_cursor >= wave_script_end) return;
    const uint16_t spawns = take_u16();
    for (uint16_t s = 0; s < spawns; ++s) {
        game_object* obj = object_spawn(take_u16());
        const uint16_t x = take_u16();
        const uint16_t y = take_u16();
        // A full pool drops the spawn; the cursor has moved past it anyway.
        if (!obj) continue;
        obj->x = static_cast<int16_t>(x);
        obj->y = static_cast<int16_t>(
            static_cast<uint16_t>(scroll_layers[0].pos - y + SPAWN_Y_BASE));
    }
}

void scroll_reset() {
    scroll_layers[0] = scroll_layers[1] = scroll_layer{};
    wave_cursor = 0;
}
