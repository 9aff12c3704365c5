// SPDX-License-Identifier: GPL-2.0-or-later
#include "bench/frame_limit.h"

#include <cstring>

#include "game/objects.h"
#include "res/level.h"
#include "res/scroll.h"
#include "video/display.h"
#include "video/sprite.h"

namespace bench {

void* (*volatile library_memcpy)(void*, const void*, size_t) = std::memcpy;

namespace {

// With a layer's pos at 0 its lowest tile row starts at 472 = 600 - 128.
constexpr int32_t TILE = 128, LOWEST = 472, ROWS = 600, WIDTH = 640;

// Rows [y, y + h) of a w-pixel-wide picture at column x, cut to the rows
// [top, bottom) and the columns [0, 640).
void copy_rect(uint8_t* pixels, const uint8_t* src, int32_t x, int32_t y, int32_t w,
               int32_t h, int32_t top, int32_t bottom) {
    int32_t x0 = x < 0 ? 0 : x, x1 = x + w > WIDTH ? WIDTH : x + w;
    int32_t y0 = y < top ? top : y, y1 = y + h > bottom ? bottom : y + h;
    if (x1 <= x0 || y1 <= y0) return;
    for (int32_t row = y0; row < y1; ++row) {
        // row - y skips the source rows cut at the top: with y = -40 and top = 0 the first copy
        // takes source row 40.
        library_memcpy(pixels + row * WIDTH + x0, src + (row - y) * w, x1 - x0);
    }
}

}  // namespace

frame_limit::frame_limit()
    : screen(V_SCREEN_SIZE), memory(1024 * ROWS + 64), source(512 * 512, 1) {}

void frame_limit::background() {
    uint8_t* pixels = screen.data() + 4;
    const scroll_layer& front = scroll_layers[0];
    const scroll_layer& back = scroll_layers[1];
    // Five rows reach from 600 up to y = -40. Once pos moves them down by more than 40, a sixth is
    // needed to cover the top.
    const int32_t rows = front.pos != 0 ? 6 : 5;
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t y = front.pos + LOWEST - TILE * i;
        const map_cell* cells = layer_cells[0] + (front.row + i) * MAP_COLUMNS;
        for (int32_t j = 0; j < static_cast<int32_t>(MAP_COLUMNS); ++j) {
            if (cells[j].flags & 1) {
                // Back tiles are cut to this cell's visible rows and copied before the front tile
                // that goes over them.
                const int32_t top = y < 0 ? 0 : y;
                const int32_t bottom = y + TILE > ROWS ? ROWS : y + TILE;
                const map_cell* under = layer_cells[1] + back.row * MAP_COLUMNS + j;
                for (int32_t k = 0; k < 6; ++k) {
                    const tile_entry& t = tile_table[under[k * MAP_COLUMNS].tile];
                    if (t.rle) continue;
                    copy_rect(pixels, t.image + 4, TILE * j, back.pos + LOWEST - TILE * k,
                              TILE, TILE, top, bottom);
                }
            }
            const tile_entry& t = tile_table[cells[j].tile];
            copy_rect(pixels, t.rle ? source.data() : t.image + 4, TILE * j, y, TILE, TILE, 0,
                      ROWS);
        }
    }
}

void frame_limit::objects() {
    uint8_t* pixels = screen.data() + 4;
    for (uint16_t i = 0; i < object_count; ++i) {
        const game_object& o = object_pool[i];
        if ((o.draw_mode != 1 && o.draw_mode != 2) || !o.sprite) continue;
        copy_rect(pixels, source.data(), o.x, o.y, hpx_width(o.sprite), hpx_height(o.sprite), 0,
                  ROWS);
    }
}

void frame_limit::present() {
    const int32_t pitch = screen_pitch > 0 ? screen_pitch : 800;
    // The buffer grows only for a pitch above 1024, where the end of the last row, 80 + 599 *
    // pitch + 640, stays within pitch * 600.
    if (memory.size() < static_cast<size_t>(pitch) * ROWS) memory.resize(pitch * ROWS);
    const uint8_t* src = screen.data() + 4;
    uint8_t* dst = memory.data() + 80;
    for (int32_t row = 0; row < ROWS; ++row) {
        library_memcpy(dst + row * pitch, src + row * WIDTH, WIDTH);
    }
}

void frame_limit::whole_frame() {
    background();
    objects();
    present();
}

}  // namespace bench
