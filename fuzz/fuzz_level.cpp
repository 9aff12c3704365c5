// The level loader on arbitrary "LEVEL.YAT" entries, next to a fixed set of
// tile images (good, too narrow, too high, short-rowed, damaged). A level
// that loads is then scrolled through two whole cycles of its longest layer
// and drawn now and then, so that the wave release and the renderer meet
// whatever the loader let through.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app.h"
#include "platform/sim/sim.h"
#include "res/level.h"
#include "res/map.h"
#include "res/rhf.h"
#include "res/scroll.h"
#include "video/display.h"
#include "video/sprite.h"

namespace {

using bytes = std::vector<uint8_t>;

void put_u16(bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void put_u32(bytes& b, uint32_t v) {
    put_u16(b, v & 0xFFFF);
    put_u16(b, v >> 16);
}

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

struct item {
    const char* name;
    bytes data;
};

// An "RHF32" archive with the items' data packed in directory order.
bytes archive(const std::vector<item>& items) {
    bytes out = {'R', 'H', 'F', '3', '2', 0};
    put_u16(out, 0);
    put_u16(out, static_cast<uint32_t>(items.size()));
    put_u16(out, 48);
    put_u32(out, 20 + 48 * static_cast<uint32_t>(items.size()));
    put_u32(out, 0);
    uint32_t offset = 0;
    for (const item& it : items) {
        put_u32(out, 0);
        put_u32(out, offset);
        put_u32(out, 0);
        put_u32(out, static_cast<uint32_t>(it.data.size()));
        const std::string name = it.name;
        for (size_t i = 0; i < 32; ++i) out.push_back(i < name.size() ? name[i] : 0);
        offset += static_cast<uint32_t>(it.data.size());
    }
    for (const item& it : items) out.insert(out.end(), it.data.begin(), it.data.end());
    return out;
}

bool enter_scratch_folder() {
    char tmpl[] = "/tmp/fuzz-level-XXXXXX";
    return mkdtemp(tmpl) && chdir(tmpl) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool in_scratch = enter_scratch_folder();
    if (!in_scratch) std::abort();
    if (size == 0) return 0;  // the archive refuses an empty entry
    static std::vector<item> items = {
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
    items[1].data.assign(data, data + size);
    const bytes file = archive(items);
    std::FILE* f = std::fopen("nur.rhf", "wb");
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);

    tav_reset();
    sim_reset();
    std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
    (void)quiet;
    if (rhf_open() == 0 || rhf_load() != 0) std::abort();
    layer_cells[0] = layer_map[0];
    layer_cells[1] = layer_map[1];
    if (level_load()) {
        static bytes screen(V_SCREEN_SIZE);
        v_screen_attach(screen.data());
        // A row step on every frame for layer 0; layer 1 at another pace.
        scroll_layers[0].speed = 128;
        scroll_layers[1].speed = 97;
        for (uint32_t frame = 0; frame < 2 * 1024 + 8; ++frame) {
            if (frame % 97 == 0) map_draw();
            scroll_step();
        }
    }
    rhf_close();
    return 0;
}
