// SPDX-License-Identifier: GPL-2.0-or-later
// Layer 0 is drawn with its transparent pixels as a dark blue check where
// the cell shows layer 1 beneath, and a red one where it does not (a fault:
// the game would show stale pixels there). Each spawn is framed where it
// stands when its wave record is released, in its type's colour, with the
// record's number; row numbers run up the left edge.

#include "tools/level_show.h"

#include <cstring>

#include "tools/hpx.h"
#include "tools/level.h"
#include "tools/palette.h"

namespace tool {

namespace {

// The side of a tile in pixels, and so the height of one map row in the picture.
constexpr uint32_t TILE = 128;

// Blank strip above and below the maps, and between layer 0's map and the margin of layer 1.
constexpr uint32_t BORDER = 16;

// Digits 3 x 5, a row a byte, bit 2 the leftmost pixel.
const uint8_t digits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

// An RGB picture with 3 bytes a pixel, rows from the top. The owner sets width and height and
// sizes rgb to match before drawing.
struct canvas {
    uint32_t width, height;
    std::vector<uint8_t> rgb;
    // Pixels outside the picture are dropped, so the other drawing methods can take shapes that
    // hang over an edge or have negative coordinates.
    void put(int32_t x, int32_t y, uint32_t colour) {
        if (x < 0 || y < 0 || x >= static_cast<int32_t>(width) || y >= static_cast<int32_t>(height)) return;
        uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        p[0] = static_cast<uint8_t>(colour >> 16);
        p[1] = static_cast<uint8_t>(colour >> 8);
        p[2] = static_cast<uint8_t>(colour);
    }
    void fill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
        for (int32_t j = 0; j < h; ++j)
            for (int32_t i = 0; i < w; ++i) put(x + i, y + j, colour);
    }
    // The border of t pixels lies inside the rectangle: for a width of 48 and t of 3 the right bar
    // starts at x + 45.
    void frame(int32_t x, int32_t y, int32_t w, int32_t h, int32_t t, uint32_t colour) {
        fill(x, y, w, t, colour);
        fill(x, y + h - t, w, t, colour);
        fill(x, y, t, h, colour);
        fill(x + w - t, y, t, h, colour);
    }
    // A number in digits of `size` pixels a dot, on a dark box.
    void number(int32_t x, int32_t y, uint32_t n, int32_t size, uint32_t colour) {
        const std::string s = std::to_string(n);
        // A digit is 3 dots wide with a gap of 1, and the box adds a dot on each side: two digits
        // give a box of 9 x 7 dots.
        fill(x - size, y - size, static_cast<int32_t>(s.size()) * 4 * size + size, 7 * size, 0x000000);
        for (char c : s) {
            const uint8_t* d = digits[c - '0'];
            for (int32_t r = 0; r < 5; ++r)
                for (int32_t b = 0; b < 3; ++b)
                    if (d[r] & (4 >> b)) fill(x + b * size, y + r * size, size, size, colour);
            x += 4 * size;
        }
    }
};

// Takes the raw type number from the level, so a type without a case of its own is framed in
// white.
uint32_t kind_colour(uint16_t type) {
    switch (type) {
    case 3: return 0xff4030;
    case 4: return 0xe040ff;
    case 6: return 0xffe020;
    case 7: return 0x40ff60;
    default: return 0xffffff;
    }
}

// Draws one map upwards from `bottom`, with row 0 lowest. `tiles` must follow the order of the
// level's tile list, since cells index it directly. `left` is the map's own edge; the row numbers
// go to the left of it.
void draw_layer(canvas& c, const level_layer& layer, const std::vector<image8>& tiles,
                const std::vector<uint8_t>& colours, int32_t left, int32_t bottom,
                bool mark_holes, int32_t dot) {
    for (uint32_t row = 0; row < layer.rows(); ++row) {
        for (uint32_t col = 0; col < LEVEL_COLUMNS; ++col) {
            const level_cell& cell = layer.cells[row * LEVEL_COLUMNS + col];
            const image8& t = tiles[cell.tile];
            const int32_t x0 = left + static_cast<int32_t>(col * TILE);
            const int32_t y0 = bottom - static_cast<int32_t>((row + 1) * TILE);
            for (uint32_t y = 0; y < TILE; ++y) {
                for (uint32_t x = 0; x < TILE; ++x) {
                    uint32_t colour;
                    // A tile may be lower than 128 pixels, and the rest of its cell then counts as
                    // transparent. Its width needs no test because level_show accepts just 128.
                    if (y < t.height && t.opaque[y * t.width + x]) {
                        const uint8_t* p = &colours[t.index[y * t.width + x] * 4];
                        colour = (p[0] << 16) | (p[1] << 8) | p[2];
                    } else {
                        // Squares of 8 pixels: (8, 0) gives 1 and (8, 8) gives 0.
                        const bool check = ((x >> 3) ^ (y >> 3)) & 1;
                        if (!mark_holes) {
                            colour = check ? 0x303030 : 0x202020;
                        } else if (cell.flags & 1) {
                            colour = check ? 0x18284a : 0x101c38;
                        } else {
                            colour = check ? 0xa01010 : 0x600808;
                        }
                    }
                    c.put(x0 + static_cast<int32_t>(x), y0 + static_cast<int32_t>(y), colour);
                }
            }
        }
        // Starts 14 dots left of the map, where the 13-dot box of a three-digit number ends 2 dots
        // short of the tiles.
        c.number(left - 14 * dot, bottom - static_cast<int32_t>((row + 1) * TILE) + dot,
                 row, dot, 0xc0c0c0);
    }
}

}  // namespace

bool level_draw(const rhf_archive& archive, const std::string& archive_file, uint32_t scale,
                level_picture* out, tool_error* err) {
    if (archive.data.size() < 768) return fail(err, archive_file, 0, "no palette: the data area is shorter than 768 bytes");
    const palette pal = palette_from_bytes(reinterpret_cast<const uint8_t*>(archive.data.data()));
    const std::vector<uint8_t> colours = palette_rgba(pal);
    const rhf_record* entry = archive.find("LEVEL.YAT");
    if (!entry) return fail(err, archive_file, 0, "no entry LEVEL.YAT");
    level_data level;
    if (!level_decode(archive.bytes(*entry), entry->size, archive_file + ": LEVEL.YAT", &level, err)) return false;

    std::vector<image8> tiles;
    for (const level_tile& t : level.tiles) {
        const rhf_record* r = archive.find(t.name + ".HPX");
        if (!r) return fail(err, archive_file, 0, "tile " + t.name + ": no entry " + t.name + ".HPX");
        image8 im;
        bool full = false;
        std::string why;
        if (!hpx_decode(archive.bytes(*r), r->size, &im, &full, &why)) {
            return fail(err, archive_file, 0, t.name + ".HPX: " + why);
        }
        if (im.width != TILE || im.height > TILE) {
            return fail(err, archive_file, 0, t.name + ".HPX is not a 128 x 128 tile");
        }
        tiles.push_back(std::move(im));
    }

    // Numbers stay readable when the picture is shrunk.
    const int32_t dot = 2 * static_cast<int32_t>(scale < 1 ? 1 : scale);
    const uint32_t margin = 16 * static_cast<uint32_t>(dot);
    uint32_t rows = 0;
    for (const level_layer& l : level.layers) rows = l.rows() > rows ? l.rows() : rows;
    canvas c;
    c.width = 2 * (margin + LEVEL_COLUMNS * TILE) + BORDER;
    c.height = rows * TILE + 2 * BORDER;
    c.rgb.assign(static_cast<size_t>(c.width) * c.height * 3, 0x10);
    const int32_t bottom = static_cast<int32_t>(c.height - BORDER);
    const int32_t left0 = static_cast<int32_t>(margin);
    const int32_t left1 = 2 * margin + LEVEL_COLUMNS * TILE + BORDER;
    draw_layer(c, level.layers[0], tiles, colours, left0, bottom, true, dot);
    if (level.layers.size() > 1) draw_layer(c, level.layers[1], tiles, colours, left1, bottom, false, dot);

    // A spawn of record k appears when layer 0 has just stepped to row k + 1
    // (its position 0): screen row 600 is then the bottom of map row k + 1.
    for (size_t k = 0; k < level.waves.size(); ++k) {
        for (const level_spawn& s : level.waves[k]) {
            uint16_t w = 16, h = 16;
            for (const spawn_kind& kind : spawn_kinds()) {
                if (kind.type == s.type) {
                    w = kind.width;
                    h = kind.height;
                }
            }
            const int32_t screen_y = static_cast<int16_t>(static_cast<uint16_t>(86 - s.y));
            const int32_t above = static_cast<int32_t>((k + 1) * TILE) + 600 - screen_y;
            const int32_t x = left0 + static_cast<int16_t>(s.x);
            const int32_t y = bottom - above;
            const uint32_t colour = kind_colour(s.type);
            c.frame(x, y, w, h, 3, colour);
            c.number(x + 2 * dot, y + 2 * dot, static_cast<uint32_t>(k), dot, colour);
        }
    }

    if (scale <= 1) {
        *out = level_picture{c.width, c.height, std::move(c.rgb)};
        return true;
    }
    const uint32_t sw = c.width / scale, sh = c.height / scale;
    std::vector<uint8_t> small(static_cast<size_t>(sw) * sh * 3);
    for (uint32_t y = 0; y < sh; ++y) {
        for (uint32_t x = 0; x < sw; ++x) {
            for (int ch = 0; ch < 3; ++ch) {
                uint32_t sum = 0;
                for (uint32_t j = 0; j < scale; ++j)
                    for (uint32_t i = 0; i < scale; ++i)
                        sum += c.rgb[((static_cast<size_t>(y) * scale + j) * c.width + x * scale + i) * 3 + ch];
                small[(static_cast<size_t>(y) * sw + x) * 3 + ch] = static_cast<uint8_t>(sum / (scale * scale));
            }
        }
    }
    *out = level_picture{sw, sh, std::move(small)};
    return true;
}

bool level_show(const rhf_archive& archive, const std::string& archive_file,
                const std::string& png_path, uint32_t scale, tool_error* err) {
    level_picture picture;
    return level_draw(archive, archive_file, scale, &picture, err) &&
           png_save_rgb(png_path, picture.width, picture.height, picture.rgb, err);
}

}  // namespace tool
