#include "tests/support/level_fixture.h"

bytes build_level(const level_desc& level) {
    bytes b;
    put_u16(b, static_cast<uint16_t>(level.wave_count >= 0
                                         ? level.wave_count
                                         : level.waves.size() + 5));
    for (const wave_record& rec : level.waves) {
        put_u16(b, static_cast<uint16_t>(rec.size()));
        for (const wave_spawn& s : rec) {
            put_u16(b, s.type);
            put_u16(b, s.x);
            put_u16(b, s.y);
        }
    }
    put_u16(b, static_cast<uint16_t>(level.tile_count >= 0 ? level.tile_count
                                                           : level.tiles.size()));
    for (const level_tile& t : level.tiles) {
        put_str(b, t.name, 8);
        put_u16(b, t.flags);
    }
    put_u16(b, static_cast<uint16_t>(level.layer_count >= 0 ? level.layer_count
                                                            : level.layers.size()));
    for (const level_layer& l : level.layers) {
        put_u16(b, l.rows);
        for (uint32_t i = 0; i < l.rows * 5u; ++i) {
            const map_cell c = i < l.cells.size() ? l.cells[i] : map_cell{};
            b.push_back(c.flags);
            b.push_back(c.unused);
            put_u16(b, c.tile);
        }
    }
    return b;
}

map_cell cell(uint16_t tile, bool overlay) {
    return map_cell{static_cast<uint8_t>(overlay ? 1 : 0), 0, tile};
}

level_layer plain_layer(uint16_t rows, uint16_t tile) {
    return level_layer{rows, std::vector<map_cell>(rows * 5u, cell(tile))};
}

bytes encode_rle(const tile_art& art) {
    bytes b;
    put_u16(b, art.width);
    put_u16(b, art.height);
    for (int y = 0; y < art.height; ++y) {
        int x = 0;
        while (x < art.width) {
            const int c = art.pixel(x, y);
            int n = 1;
            const int most = c < 0 ? 255 : 128;
            while (x + n < art.width && n < most && art.pixel(x + n, y) == c) ++n;
            if (c < 0) {
                b.push_back(0);
                b.push_back(static_cast<uint8_t>(n));
            } else {
                b.push_back(static_cast<uint8_t>(256 - n));
                b.push_back(static_cast<uint8_t>(c));
            }
            x += n;
        }
        b.push_back(0);
        b.push_back(0);
    }
    return b;
}

bytes encode_raw(const tile_art& art) {
    bytes b;
    put_u16(b, art.width);
    put_u16(b, art.height);
    for (int y = 0; y < art.height; ++y) {
        for (int x = 0; x < art.width; ++x) {
            const int c = art.pixel(x, y);
            b.push_back(static_cast<uint8_t>(c < 0 ? 0 : c));
        }
    }
    return b;
}

tile_art stripes(uint8_t base, int period, int hole_from, int hole_to,
                 uint16_t height) {
    tile_art art;
    art.height = height;
    art.pixel = [=](int x, int y) {
        if (x >= hole_from && x < hole_to) return -1;
        return base + y % period;
    };
    return art;
}
