// SPDX-License-Identifier: GPL-2.0-or-later
// The level loader on arbitrary "LEVEL.YAT" entries, next to a fixed set of
// tile images A to H (good, too narrow, too high, short-rowed, damaged).
// Every other tile name the level lists that begins with a capital letter
// gets a good image of its form too (a short one if it is decoded), so
// that real levels load; names that
// begin otherwise stay missing. A level
// that loads is then scrolled for a few hundred frames, a row step on each
// for layer 0, with its waves released and the map drawn now and then, so
// that the wave release and the renderer meet whatever the loader let
// through.

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "fuzz/fuzz.h"
#include "res/level.h"
#include "res/map.h"
#include "res/scroll.h"
#include "video/display.h"

namespace {

constexpr uint32_t FRAMES = 300;
constexpr uint32_t DRAW_EVERY = 100;

// Rows of one fill run of `fill` pixels, then `skip` transparent ones.
bytes image(uint16_t width, uint16_t height, uint8_t fill, uint8_t skip) {
    bytes b;
    put_u16(b, width);
    put_u16(b, height);
    for (uint16_t y = 0; y < height; ++y) {
        b.push_back(static_cast<uint8_t>(256 - fill));
        b.push_back(static_cast<uint8_t>(y));
        if (skip) {
            b.push_back(0);
            b.push_back(skip);
        }
        b.push_back(0);
        b.push_back(0);
    }
    return b;
}

std::vector<archive_item> items() {
    return {
        {"PALETTE.PAL", bytes(768, 7)},
        {"LEVEL.YAT", {}},
        {"A.HPX", image(128, 128, 128, 0)},   // decodable
        {"B.HPX", image(128, 128, 32, 96)},   // see-through, decodable
        {"C.HPX", image(64, 40, 64, 0)},      // too narrow to decode
        {"D.HPX", image(128, 129, 128, 0)},   // too high to decode
        {"E.HPX", image(128, 3, 100, 0)},     // rows short of their width
        {"F.HPX", image(16, 3, 100, 0)},      // rows past their width
        {"G.HPX", bytes{128, 0, 9, 0, 0x80}}, // cut short
        {"H.HPX", image(255, 128, 128, 127)}, // run-length, wider than a cell
    };
}

uint16_t u16_at(const uint8_t* data, size_t size, size_t at) {
    return at + 2 <= size ? static_cast<uint16_t>(data[at] | (data[at + 1] << 8)) : 0;
}

// Adds a good image for each tile name of the level that needs one; the
// walk to the tile entries mirrors the level's layout.
void add_named_tiles(const uint8_t* data, size_t size, std::vector<archive_item>& out) {
    constexpr size_t MAX_NAMED = 64;
    const uint16_t waves = u16_at(data, size, 0);
    size_t at = 2;
    for (uint32_t i = 5; i < waves && at < size; ++i) at += 2 + 6 * u16_at(data, size, at);
    const uint16_t tiles = u16_at(data, size, at);
    at += 2;
    std::set<std::string> named;
    for (uint32_t i = 0; i < tiles && at + 10 <= size && named.size() < MAX_NAMED; ++i, at += 10) {
        const char* p = reinterpret_cast<const char*>(data + at);
        const std::string name(p, strnlen(p, 8));
        const bool rle = data[at + 8] & 1;
        if (name.empty() || name[0] < 'A' || name[0] > 'Z') continue;
        if (name.size() == 1 && name[0] <= 'H') continue;  // A to H are there
        if (!named.insert(name).second) continue;
        // Short raw tiles keep each input cheap: every one is checked and
        // decoded at load.
        static const bytes raw_tile = image(128, 16, 128, 0);
        static const bytes rle_tile = image(128, 128, 32, 96);
        out.push_back({name + ".HPX", rle ? rle_tile : raw_tile});
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;  // the archive refuses an empty entry
    static const std::vector<archive_item> fixed = items();
    std::vector<archive_item> archive = fixed;
    archive[1].data.assign(data, data + size);
    add_named_tiles(data, size, archive);
    fuzz_run run(build_archive(archive));
    if (!run.load()) std::abort();
    layer_cells[0] = layer_map[0];
    layer_cells[1] = layer_map[1];
    if (!level_load()) return 0;
    static bytes screen(V_SCREEN_SIZE);
    v_screen_attach(screen.data());
    scroll_layers[0].speed = 128;
    scroll_layers[1].speed = 97;
    for (uint32_t frame = 0; frame < FRAMES; ++frame) {
        if (frame % DRAW_EVERY == 0) map_draw();
        scroll_step();
    }
    return 0;
}
