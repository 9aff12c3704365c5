// SPDX-License-Identifier: GPL-2.0-or-later
// The tile map renderer: layer 0 in every cell, bottom row first, and
// layer 1 behind the cells of layer 0 that carry the overlay flag.
//
// The loader has checked every tile index, so the cells are used as they
// stand; the blitters clip whatever lies outside the screen or the band.

#include "res/map.h"

#include "res/level.h"
#include "res/scroll.h"
#include "video/display.h"
#include "video/sprite.h"

namespace {

constexpr int32_t TILE_SIDE = 128;
constexpr int32_t LOWEST_ROW_Y = 472;  // 600 - 128
constexpr int32_t SCREEN_ROWS = 600;

inline void draw_tile(const tile_entry& tile) {
    if (tile.rle) {
        blit_rle_vclip(tile.image, v_screen);
    } else {
        blit_raw(tile.image, v_screen);
    }
}

// Layer 1's six rows at its own position, inside the band of one cell of
// layer 0. Only decoded tiles of layer 1 are drawn.
void draw_overlay(int32_t column, int32_t band_top) {
    clip_rect.top = band_top < 0 ? 0 : band_top;
    clip_rect.bottom = band_top + TILE_SIDE > SCREEN_ROWS ? SCREEN_ROWS
                                                          : band_top + TILE_SIDE;
    const scroll_layer& back = scroll_layers[1];
    const map_cell* cells = layer_cells[1] + back.row * MAP_COLUMNS + column;
    for (int32_t k = 0; k < 6; ++k) {
        const tile_entry& tile = tile_table[cells[k * MAP_COLUMNS].tile];
        if (tile.rle) continue;
        draw_y = back.pos + LOWEST_ROW_Y - TILE_SIDE * k;
        blit_raw(tile.image, v_screen);
    }
    draw_y = band_top;
    clip_rect.top = 0;
    clip_rect.bottom = SCREEN_ROWS;
}

}  // namespace

void map_draw() {
    const scroll_layer& front = scroll_layers[0];
    const int32_t rows = front.pos != 0 ? 6 : 5;
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t y = front.pos + LOWEST_ROW_Y - TILE_SIDE * i;
        const map_cell* cells = layer_cells[0] + (front.row + i) * MAP_COLUMNS;
        for (int32_t j = 0; j < static_cast<int32_t>(MAP_COLUMNS); ++j) {
            draw_x = TILE_SIDE * j;
            draw_y = y;
            if (cells[j].flags & 1) draw_overlay(j, y);
            draw_tile(tile_table[cells[j].tile]);
        }
    }
}
