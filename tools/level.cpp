// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/level.h"

#include <cctype>

#include "game/objects.h"
#include "platform/common/text.h"

namespace tool {

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. The parser takes type names from it, and the level picture takes the frame sizes.
const std::vector<spawn_kind>& spawn_kinds() {
    static const std::vector<spawn_kind> kinds = {
        {"ship", SPAWN_SHIP, 48, 48},           {"shot", SPAWN_SHOT, 3, 12},
        {"dart", SPAWN_DART, 42, 76},           {"saucer", SPAWN_SAUCER, 59, 57},
        {"explosion", SPAWN_EXPLOSION, 64, 64}, {"bunker", SPAWN_BUNKER, 128, 96},
        {"bonus", SPAWN_BONUS, 24, 24},         {"logo", SPAWN_LOGO, 309, 197},
    };
    return kinds;
}

namespace {

// Eight is the width of the name field in the binary entry, so a longer name could not be stored
// whole. The cast matters because isalnum is undefined for negative char values.
bool good_tile_name(const std::string& n) {
    if (n.empty() || n.size() > 8) return false;
    for (char c : n) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
    }
    return true;
}

// Each record costs 2 bytes for its count and 6 for each spawn. Three records with 2, 0 and 1
// spawns take 2 + 14 + 2 + 8 = 26 bytes. Parser and decoder share this sum, so both apply the same
// limit.
size_t script_bytes(const level_data& level) {
    size_t n = 2;  // the loader's own empty record in front
    for (const auto& w : level.waves) n += 2 + 6 * w.size();
    return n;
}

}  // namespace

bool level_parse_text(const std::string& text, const std::string& file,
                      level_data* out, tool_error* err) {
    *out = level_data{};
    enum class part { none, tiles, layer, waves } section = part::none;
    int layer = -1;
    int key_tile[256];
    for (int& k : key_tile) k = -1;
    std::vector<std::vector<std::string>> rows_text(2);  // as written, top first
    std::vector<std::vector<uint32_t>> rows_line(2);
    bool layer_seen[2] = {false, false};
    struct wave_line {
        long record;
        level_spawn spawn;
        uint32_t line;
    };
    std::vector<wave_line> spawns;

    const std::vector<text_line> lines = text_lines(text, text_comments::any_hash);
    for (const text_line& l : lines) {
        const uint32_t number = l.number;
        const std::vector<std::string> w = text_words(l.text);
        if (w.empty()) continue;
        const auto bad = [&](const std::string& what) { return fail(err, file, number, what); };

        if (w[0] == "tiles" && w.size() == 1) {
            section = part::tiles;
            continue;
        }
        if (w[0] == "waves" && w.size() == 1) {
            section = part::waves;
            continue;
        }
        if (w[0] == "layer") {
            long n = -1;
            if (w.size() != 2 || !text_int(w[1], 0, 1, &n)) {
                return bad("a layer section is 'layer 0' or 'layer 1'");
            }
            if (layer_seen[n]) return bad("layer " + w[1] + " is given twice");
            if (n == 1 && !layer_seen[0]) return bad("layer 1 must come after layer 0");
            layer_seen[n] = true;
            layer = static_cast<int>(n);
            section = part::layer;
            continue;
        }

        switch (section) {
        case part::none:
            return bad("'" + w[0] + "' outside a section: begin with 'tiles', 'layer 0', "
                       "'layer 1' or 'waves'");
        case part::tiles: {
            if (w.size() < 3 || w.size() > 4) {
                return bad("a tile is KEY NAME raw|rle [overlay]");
            }
            if (w[0].size() != 1) return bad("the key '" + w[0] + "' must be one character");
            const unsigned char key = static_cast<unsigned char>(w[0][0]);
            if (key_tile[key] >= 0) {
                return bad("the key '" + w[0] + "' is already tile " +
                           std::to_string(key_tile[key]));
            }
            if (!good_tile_name(w[1])) {
                return bad("the tile name '" + w[1] + "' must have 1 to 8 letters, digits, "
                           "'_' or '-'");
            }
            level_tile t;
            t.name = w[1];
            t.key = static_cast<char>(key);
            t.line = number;
            if (w[2] == "rle") {
                t.flags = 1;
            } else if (w[2] != "raw") {
                return bad("the form '" + w[2] + "' must be 'raw' (decoded at load) or 'rle'");
            }
            if (w.size() == 4) {
                if (w[3] != "overlay") return bad("expected 'overlay', not '" + w[3] + "'");
                t.overlay = true;
            }
            if (out->tiles.size() == LEVEL_MAX_TILES) return bad("more than 1024 tiles");
            key_tile[key] = static_cast<int>(out->tiles.size());
            out->tiles.push_back(t);
            size_t raw_tiles = 0;
            for (const level_tile& x : out->tiles) raw_tiles += !x.rle();
            if (raw_tiles > LEVEL_MAX_RAW_TILES) {
                return bad("more than 62 raw tiles: the game decodes at most 62");
            }
            break;
        }
        case part::layer: {
            std::string keys;
            for (const std::string& x : w) keys += x;
            if (keys.size() != LEVEL_COLUMNS) {
                return bad("a map row has 5 keys, this one has " + std::to_string(keys.size()));
            }
            if (rows_text[layer].size() == LEVEL_MAX_ROWS) return bad("more than 1024 rows");
            rows_text[layer].push_back(keys);
            rows_line[layer].push_back(number);
            break;
        }
        case part::waves: {
            if (w.size() != 4) return bad("a spawn is RECORD TYPE X Y");
            wave_line s{};
            s.line = number;
            if (!text_int(w[0], 0, 65535, &s.record)) {
                return bad("the record '" + w[0] + "' must be a number from 0");
            }
            long type = -1;
            for (const spawn_kind& k : spawn_kinds()) {
                if (w[1] == k.name) type = k.type;
            }
            if (type < 0 && !text_int(w[1], 0, 65535, &type)) {
                std::string names;
                for (const spawn_kind& k : spawn_kinds()) names += std::string(" ") + k.name;
                return bad("unknown type '" + w[1] + "': a number or one of" + names);
            }
            long x = 0, y = 0;
            if (!text_int(w[2], -32768, 65535, &x)) return bad("x '" + w[2] + "' is not a 16-bit value");
            if (!text_int(w[3], -32768, 65535, &y)) return bad("y '" + w[3] + "' is not a 16-bit value");
            s.spawn.type = static_cast<uint16_t>(type);
            s.spawn.x = static_cast<uint16_t>(x);
            s.spawn.y = static_cast<uint16_t>(y);
            spawns.push_back(s);
            break;
        }
        }
    }

    const uint32_t end = lines.empty() ? 1 : lines.back().number;
    if (out->tiles.empty()) return fail(err, file, end, "the level has no tiles section or no tiles");
    if (!layer_seen[0] || rows_text[0].empty()) {
        return fail(err, file, end, "the level needs the rows of layer 0");
    }
    for (int l = 0; l < 2; ++l) {
        if (!layer_seen[l]) continue;
        if (rows_text[l].empty()) return fail(err, file, end, "layer 1 has no rows");
        level_layer lay;
        // The text shows the map as the screen does: its last line is row 0.
        for (size_t r = rows_text[l].size(); r-- > 0;) {
            for (uint32_t c = 0; c < LEVEL_COLUMNS; ++c) {
                const unsigned char key = static_cast<unsigned char>(rows_text[l][r][c]);
                const int t = key_tile[key];
                if (t < 0) {
                    return fail(err, file, rows_line[l][r],
                                std::string("unknown tile key '") + static_cast<char>(key) +
                                    "' in column " + std::to_string(c + 1));
                }
                const level_tile& tile = out->tiles[t];
                if (l == 1 && tile.rle()) {
                    return fail(err, file, rows_line[l][r],
                                "tile " + tile.name + " is rle: layer 1 shows only raw tiles");
                }
                level_cell cell;
                cell.tile = static_cast<uint16_t>(t);
                cell.flags = (l == 0 && tile.overlay) ? 1 : 0;
                lay.cells.push_back(cell);
            }
        }
        out->layers.push_back(lay);
    }

    const uint32_t rows0 = out->layers[0].rows();
    const uint32_t records = level_released_records(rows0);
    out->waves.assign(records, {});
    for (const wave_line& s : spawns) {
        if (static_cast<uint32_t>(s.record) >= records) {
            return fail(err, file, s.line,
                        "record " + std::to_string(s.record) +
                            " is never released: with " + std::to_string(rows0) +
                            " rows in layer 0 the game releases records 0 to " +
                            std::to_string(static_cast<long>(records) - 1));
        }
        out->waves[s.record].push_back(s.spawn);
    }
    if (script_bytes(*out) > LEVEL_SCRIPT_SIZE) {
        return fail(err, file, end, "the wave script takes " +
                                        std::to_string(script_bytes(*out)) +
                                        " bytes; the game holds 16384");
    }
    return true;
}

namespace {

// Low byte first, whatever the host's byte order: 300 (0x012C) becomes 2C 01.
void put_u16(std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}

}  // namespace

// Does no checking of its own: counts are cut to 16 bits, so the level should already be within
// the limits, as one accepted by level_parse_text is.
std::string level_encode(const level_data& level) {
    std::string s;
    // The stored count is 5 more than the records that follow, and level_decode starts counting at
    // 5 to match. Four records are written as 9.
    put_u16(s, static_cast<uint16_t>(level.waves.size() + 5));
    for (const auto& w : level.waves) {
        put_u16(s, static_cast<uint16_t>(w.size()));
        for (const level_spawn& sp : w) {
            put_u16(s, sp.type);
            put_u16(s, sp.x);
            put_u16(s, sp.y);
        }
    }
    put_u16(s, static_cast<uint16_t>(level.tiles.size()));
    for (const level_tile& t : level.tiles) {
        std::string name = t.name;
        // Pads a short name with zero bytes to the fixed 8, and would cut a longer one. A name of
        // exactly 8 has no terminator.
        name.resize(8, '\0');
        s += name;
        put_u16(s, t.flags);
    }
    put_u16(s, static_cast<uint16_t>(level.layers.size()));
    for (const level_layer& l : level.layers) {
        put_u16(s, static_cast<uint16_t>(l.rows()));
        for (const level_cell& c : l.cells) {
            // A cell takes 4 bytes: flags, a zero, then the tile index. An overlay cell of tile
            // 300 is 01 00 2C 01.
            s += static_cast<char>(c.flags);
            s += '\0';
            put_u16(s, c.tile);
        }
    }
    return s;
}

bool level_decode(const uint8_t* data, size_t size, const std::string& file,
                  level_data* out, tool_error* err) {
    *out = level_data{};
    size_t p = 0;
    bool short_data = false;
    // Reading past the end sets short_data and returns 0 instead of failing at once, so several
    // fields can be read before one check. Since p never passes size, size - p can't wrap.
    const auto u16 = [&]() -> uint16_t {
        if (size - p < 2) {
            short_data = true;
            p = size;
            return 0;
        }
        const uint16_t v = static_cast<uint16_t>(data[p] | (data[p + 1] << 8));
        p += 2;
        return v;
    };
    const auto bad = [&](const std::string& what) {
        return fail(err, file, 0, "offset " + std::to_string(p) + ": " + what);
    };
    const uint16_t wave_count = u16();
    for (uint32_t i = 5; i < wave_count; ++i) {
        // A count cut off by the end of the data reads as 0, and missing spawn fields read as 0
        // too; the check below the loop rejects both before the record is stored.
        std::vector<level_spawn> w(u16());
        for (level_spawn& s : w) {
            s.type = u16();
            s.x = u16();
            s.y = u16();
        }
        if (short_data) return bad("the wave script is cut short");
        out->waves.push_back(std::move(w));
        if (script_bytes(*out) > LEVEL_SCRIPT_SIZE) {
            return bad("the wave script is longer than the game's 16384 bytes");
        }
    }
    const uint16_t tiles = u16();
    if (tiles > LEVEL_MAX_TILES) return bad("more than 1024 tiles");
    uint32_t raw_tiles = 0;
    for (uint32_t i = 0; i < tiles; ++i) {
        // Covers the 8 name bytes and the 2 flag bytes together, so the direct reads of data below
        // stay inside the buffer.
        if (size - p < 10) {
            p = size;
            return bad("the tile list is cut short");
        }
        level_tile t;
        const char* name = reinterpret_cast<const char*>(data + p);
        size_t n = 0;
        while (n < 8 && name[n]) ++n;
        // The name ends at its first zero byte or after 8 bytes, as the encoder pads it.
        t.name.assign(name, n);
        p += 8;
        t.flags = u16();
        if (t.name.empty()) return bad("tile " + std::to_string(i) + " has no name");
        raw_tiles += !t.rle();
        out->tiles.push_back(t);
    }
    if (raw_tiles > LEVEL_MAX_RAW_TILES) return bad("more than 62 raw tiles");
    const uint16_t layers = u16();
    // Also catches a missing wave or tile count: each reads as 0, its loop is skipped, and the
    // flag is still set here.
    if (short_data) return bad("the layer count is missing");
    if (layers == 0 || layers > 2) return bad("a level has 1 or 2 layers, not " + std::to_string(layers));
    for (uint32_t l = 0; l < layers; ++l) {
        const uint16_t rows = u16();
        if (short_data) return bad("layer " + std::to_string(l) + " is cut short");
        if (rows == 0 || rows > LEVEL_MAX_ROWS) {
            return bad("layer " + std::to_string(l) + " has " + std::to_string(rows) +
                       " rows; 1 to 1024 are allowed");
        }
        // The whole layer is measured before any cell is read, so the cell loop needs no bounds
        // test. Ten rows take 10 * 5 * 4 = 200 bytes.
        const size_t bytes = static_cast<size_t>(rows) * LEVEL_COLUMNS * 4;
        if (size - p < bytes) {
            p = size;
            return bad("layer " + std::to_string(l) + " is cut short");
        }
        level_layer lay;
        for (size_t c = 0; c < static_cast<size_t>(rows) * LEVEL_COLUMNS; ++c) {
            level_cell cell;
            cell.flags = data[p];
            // The second byte of the cell, which the encoder writes as zero, is passed over.
            cell.tile = static_cast<uint16_t>(data[p + 2] | (data[p + 3] << 8));
            // Later code, such as the drawing of the level picture, indexes its tile list with
            // this value directly and relies on this test.
            if (cell.tile >= tiles) {
                return bad("layer " + std::to_string(l) + " row " +
                           std::to_string(c / LEVEL_COLUMNS) + " names tile " +
                           std::to_string(cell.tile) + " of " + std::to_string(tiles));
            }
            p += 4;
            lay.cells.push_back(cell);
        }
        out->layers.push_back(std::move(lay));
    }
    // The entry must end exactly with its last layer.
    if (p != size) return bad(std::to_string(size - p) + " bytes follow the last layer");
    return true;
}

}  // namespace tool
