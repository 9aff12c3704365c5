// SPDX-License-Identifier: GPL-2.0-or-later
// The tile map renderer against a painting made pixel by pixel from the
// same map: which tile covers each pixel, and what shows through it.

#include <cstring>
#include <optional>

#include "res/level.h"
#include "res/map.h"
#include "res/scroll.h"
#include "tests/support/harness.h"
#include "tests/support/level_fixture.h"
#include "video/display.h"
#include "video/sprite.h"

namespace {

constexpr int W = 640;
constexpr int H = 600;

struct tile_def {
    bool rle;
    tile_art art;
};

// Layer 1's tiles mix decoded ones (3 with a hole of colour 0) and a
// run-length one (4) that must never show; layer 0 has run-length tiles
// with see-through columns (1, 2) and decoded ones, one short (5).
const std::vector<tile_def> tiles = {
    {false, stripes(40, 128)},
    {true, stripes(100, 64, 32, 96)},
    {true, stripes(170, 50, 0, 64)},
    {false, stripes(200, 40, 10, 20)},
    {true, stripes(230, 20)},
    {false, stripes(60, 30, 0, 0, 100)},
};

class map_test : public game_test {
protected:
    void SetUp() override {
        game_test::SetUp();
        for (const tile_def& t : tiles) {
            images.push_back(t.rle ? encode_rle(t.art) : encode_raw(t.art));
            std::vector<int> px(128 * 128, -1);
            for (int y = 0; y < t.art.height; ++y) {
                for (int x = 0; x < 128; ++x) px[y * 128 + x] = t.art.pixel(x, y);
            }
            art_pixels.push_back(px);
        }
        for (size_t i = 0; i < tiles.size(); ++i) {
            tile_table[i] = tile_entry{tiles[i].rle, images[i].data()};
        }
        tile_count = static_cast<uint16_t>(tiles.size());
        layer_cells[0] = layer_map[0];
        layer_cells[1] = layer_map[1];
        layer_count = 2;
        // Layer 0: one overlay cell per row, walking across the columns.
        const uint16_t plain[] = {1, 0, 2, 1, 5};
        for (int r = 0; r < 12; ++r) {
            for (int j = 0; j < 5; ++j) layer_map[0][r * 5 + j] = cell(plain[(r + j) % 5]);
            const uint16_t under[] = {1, 2, 5, 0};
            layer_map[0][r * 5 + r % 5] = cell(under[r % 4], true);
        }
        for (int r = 0; r < 10; ++r) {
            for (int j = 0; j < 5; ++j) {
                const uint16_t far[] = {3, 0, 4};
                layer_map[1][r * 5 + j] = cell(far[(r * 5 + j) % 3]);
            }
        }
        screen.assign(4 + W * H, 0);
        screen[0] = W & 0xFF;
        screen[1] = W >> 8;
        screen[2] = H & 0xFF;
        screen[3] = H >> 8;
        v_screen = screen.data();
        clip_rect = clip_window{0, H, 0, W};
    }

    // What the previous frame left: colours 1 to 7, found in no tile.
    static uint8_t previous(int x, int y) { return static_cast<uint8_t>(1 + (x + 3 * y) % 7); }

    // The colour a tile puts at (tx, ty), or none where it lets through.
    std::optional<uint8_t> tile_pixel(uint16_t index, int tx, int ty) const {
        const tile_def& t = tiles[index];
        if (ty >= t.art.height) return std::nullopt;
        const int c = art_pixels[index][ty * 128 + tx];
        if (c < 0) return t.rle ? std::nullopt : std::optional<uint8_t>(0);
        return static_cast<uint8_t>(c);
    }

    // The screen row of a layer at (pos, row) that covers y: its map row
    // and the tile row.
    static void locate(int pos, int rows, int y, int* i, int* ty) {
        for (*i = 0; *i < rows; ++*i) {
            const int top = pos + 472 - 128 * *i;
            if (y >= top && y < top + 128) {
                *ty = y - top;
                return;
            }
        }
        *i = -1;
    }

    bytes painting() const {
        const scroll_layer& a = scroll_layers[0];
        const scroll_layer& b = scroll_layers[1];
        bytes out(screen.size());
        std::memcpy(out.data(), screen.data(), 4);
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                const int j = x / 128;
                const int tx = x % 128;
                uint8_t colour = previous(x, y);
                int i = 0;
                int ty = 0;
                locate(a.pos, a.pos ? 6 : 5, y, &i, &ty);
                const map_cell c0 = layer_map[0][(a.row + i) * 5 + j];
                const std::optional<uint8_t> front = tile_pixel(c0.tile, tx, ty);
                if (front) {
                    colour = *front;
                } else if (c0.flags & 1) {
                    int k = 0;
                    int ty1 = 0;
                    locate(b.pos, 6, y, &k, &ty1);
                    const map_cell c1 = layer_map[1][(b.row + k) * 5 + j];
                    if (!tiles[c1.tile].rle) {
                        const std::optional<uint8_t> back = tile_pixel(c1.tile, tx, ty1);
                        if (back) colour = *back;
                    }
                }
                out[4 + y * W + x] = colour;
            }
        }
        return out;
    }

    void fill_previous() {
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) screen[4 + y * W + x] = previous(x, y);
        }
    }

    std::vector<bytes> images;
    std::vector<std::vector<int>> art_pixels;
    bytes screen;
};

TEST_F(map_test, paints_both_layers_as_the_map_says) {
    struct position {
        uint16_t pos0, row0, pos1, row1;
    };
    const position positions[] = {
        {0, 0, 0, 0},     // five rows; the top one at y = -40 has an overlay cell
        {1, 0, 0, 0},     // six rows, the sixth wholly above the screen
        {41, 3, 90, 2},   // the sixth row's overlay cell reaches into the screen
        {127, 6, 127, 4}, // the last rows of both maps
        {64, 2, 5, 0},
        {0, 4, 77, 3},
    };
    for (const position& p : positions) {
        scroll_layers[0] = scroll_layer{12, p.pos0, 2, 0, 0, p.row0};
        scroll_layers[1] = scroll_layer{10, p.pos1, 1, 0, 0, p.row1};
        fill_previous();
        map_draw();
        const bytes want = painting();
        const std::string where = "pos " + std::to_string(p.pos0) + " row " +
                                  std::to_string(p.row0) + ", layer 1 pos " +
                                  std::to_string(p.pos1) + " row " + std::to_string(p.row1);
        int wrong = 0;
        for (int y = 0; y < H && wrong < 5; ++y) {
            for (int x = 0; x < W && wrong < 5; ++x) {
                const size_t at = 4 + y * W + x;
                if (screen[at] != want[at]) {
                    ADD_FAILURE() << where << ": (" << x << ", " << y << ") is "
                                  << int(screen[at]) << ", not " << int(want[at]);
                    ++wrong;
                }
            }
        }
        EXPECT_EQ(clip_rect.top, 0) << where;
        EXPECT_EQ(clip_rect.bottom, H) << where;
        EXPECT_EQ(clip_rect.left, 0) << where;
        EXPECT_EQ(clip_rect.right, W) << where;
    }
}

// The map a level of one short layer leaves: rows past its count are zero
// cells, tile 0 without overlay, and layer 1 is all tile 0.
TEST_F(map_test, rows_past_a_short_layer_show_tile_0) {
    std::memset(layer_map, 0, sizeof layer_map);
    layer_map[0][0] = cell(1, true);
    layer_map[0][1] = cell(2);
    scroll_layers[0] = scroll_layer{1, 0, 2, 0, 0, 0};
    scroll_layers[1] = scroll_layer{};
    fill_previous();
    map_draw();
    EXPECT_EQ(screen, painting());
    // Tile 0 is decoded, so it fills the window of the overlay cell.
    EXPECT_EQ(screen[4 + 599 * W + 64], 40 + 127);
}

}  // namespace
