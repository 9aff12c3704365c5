// SPDX-License-Identifier: GPL-2.0-or-later
// The blitters on the game's own built images, each beside its peer in the
// same run: the run-length blitters beside SDL's RLE colour-key blit of the
// same image on 8-bit surfaces at the same place and clip (after a check
// that both leave the same pixels), blit_raw and v_present beside memcpy of
// the same rows (the library's, called through a pointer, once a row), and
// the blitters' forms of every image beside the images' own bytes. The
// run-length cases draw from the form that hpx_find would make.

#include <SDL.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "bench/frame_limit.h"
#include "video/display.h"
#include "video/sprite.h"

namespace {

using namespace bench;

constexpr int32_t SW = 640, SH = 600;

void pattern(uint8_t* pixels, int32_t pitch) {
    for (int32_t y = 0; y < SH; ++y) {
        for (int32_t x = 0; x < SW; ++x) {
            pixels[y * pitch + x] = static_cast<uint8_t>(x * 7 + y * 13);
        }
    }
}

enum class blitter { rle, vclip, clip };
const char* blitter_name(blitter b) {
    switch (b) {
    case blitter::rle: return "blit_rle";
    case blitter::vclip: return "blit_rle_vclip";
    case blitter::clip: return "blit_rle_clip";
    }
    return "";
}

enum class cut { none, left, right, top, bottom };
const char* cut_name(cut c) {
    switch (c) {
    case cut::none: return "whole";
    case cut::left: return "cut left";
    case cut::right: return "cut right";
    case cut::top: return "cut top";
    case cut::bottom: return "cut bottom";
    }
    return "";
}

struct blit_case {
    std::string entry, what;
    blitter kind;
    cut where;
    double goal;
};

// Both sides of one case: our image and screen, SDL's surfaces.
struct sdl_side {
    SDL_Palette* palette = nullptr;
    SDL_Surface* src = nullptr;
    SDL_Surface* dst = nullptr;
    ~sdl_side() {
        SDL_FreeSurface(src);
        SDL_FreeSurface(dst);
        SDL_FreePalette(palette);
    }
};

void rle_case(benchmark::State& state, const blit_case& c) {
    const uint8_t* img = entry(c.entry);
    const tool::image8 im = decoded(c.entry);
    const int32_t w = im.width, h = im.height;

    // Where it stands: a third of the image cut on the named side; the
    // tiles stand in a column of the map, cut by an overlay band.
    int32_t x = (SW - w) / 2, y = (SH - h) / 2;
    clip_window clip{0, SH, 0, SW};
    if (c.kind == blitter::vclip) {
        x = 256;
        y = 200;
        if (c.where == cut::top) clip.top = y + h / 3;
        if (c.where == cut::bottom) clip.bottom = y + h - h / 3;
    } else {
        const int32_t third_w = (w + 2) / 3, third_h = (h + 2) / 3;
        if (c.where == cut::left) x = -third_w;
        if (c.where == cut::right) x = SW - (w - third_w);
        if (c.where == cut::top) y = -third_h;
        if (c.where == cut::bottom) y = SH - (h - third_h);
    }

    std::vector<uint8_t> ours(V_SCREEN_SIZE);
    v_screen_attach(ours.data());
    // As hpx_find does for the game's images.
    sprite_reset();
    if (!blit_prepare(img)) {
        state.SkipWithError("no room for the image's form");
        return;
    }
    const double encoded = static_cast<double>(archive().find(c.entry)->size);
    state.counters["form_vs_encoded"] = blit_form_bytes() / encoded;

    sdl_side sdl;
    bool used[256] = {};
    for (size_t i = 0; i < im.index.size(); ++i) {
        if (im.opaque[i]) used[im.index[i]] = true;
    }
    int key = -1;
    for (int k = 255; k >= 0 && key < 0; --k) {
        if (!used[k]) key = k;
    }
    if (key < 0) {
        state.SkipWithError("the image uses every index: no colour key is left");
        return;
    }
    sdl.palette = SDL_AllocPalette(256);
    sdl.src = SDL_CreateRGBSurfaceWithFormat(0, w, h, 8, SDL_PIXELFORMAT_INDEX8);
    sdl.dst = SDL_CreateRGBSurfaceWithFormat(0, SW, SH, 8, SDL_PIXELFORMAT_INDEX8);
    if (!sdl.palette || !sdl.src || !sdl.dst) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_SetSurfacePalette(sdl.src, sdl.palette);
    SDL_SetSurfacePalette(sdl.dst, sdl.palette);
    auto* sp = static_cast<uint8_t*>(sdl.src->pixels);
    for (int32_t iy = 0; iy < h; ++iy) {
        for (int32_t ix = 0; ix < w; ++ix) {
            const size_t i = static_cast<size_t>(iy) * w + ix;
            sp[iy * sdl.src->pitch + ix] =
                im.opaque[i] ? im.index[i] : static_cast<uint8_t>(key);
        }
    }
    SDL_SetColorKey(sdl.src, SDL_TRUE | SDL_RLEACCEL, static_cast<uint32_t>(key));
    const SDL_Rect sdl_clip{clip.left, clip.top, clip.right - clip.left,
                            clip.bottom - clip.top};
    SDL_SetClipRect(sdl.dst, &sdl_clip);

    auto blit_ours = [&] {
        clip_rect = clip;
        draw_x = x;
        draw_y = y;
        switch (c.kind) {
        case blitter::rle: blit_rle(img, v_screen); break;
        case blitter::vclip: blit_rle_vclip(img, v_screen); break;
        case blitter::clip: blit_rle_clip(img, v_screen); break;
        }
    };
    auto blit_sdl = [&] {
        SDL_Rect at{x, y, 0, 0};
        SDL_BlitSurface(sdl.src, nullptr, sdl.dst, &at);
    };

    // The same pixels first.
    pattern(ours.data() + 4, SW);
    pattern(static_cast<uint8_t*>(sdl.dst->pixels), sdl.dst->pitch);
    blit_ours();
    blit_sdl();
    if (!(sdl.src->flags & SDL_RLEACCEL)) {
        state.SkipWithError("SDL did not encode the image as runs");
        return;
    }
    const auto* dp = static_cast<const uint8_t*>(sdl.dst->pixels);
    for (int32_t row = 0; row < SH; ++row) {
        if (std::memcmp(ours.data() + 4 + row * SW, dp + row * sdl.dst->pitch, SW) != 0) {
            state.SkipWithError(("pixels differ from SDL's in row " + std::to_string(row)).c_str());
            return;
        }
    }

    spread t_ours, t_sdl;
    paired(state, 64, blit_ours, blit_sdl, &t_ours, &t_sdl);
    benchmark::DoNotOptimize(ours.data());
    report(state, t_ours, t_sdl, sense::faster_than_peer, c.goal,
           "SDL RLE colour-key blit");
    sprite_reset();
}

// blit_raw of a decoded tile, as the map draws it.
void raw_tile(benchmark::State& state) {
    std::vector<uint8_t> screen(V_SCREEN_SIZE);
    v_screen_attach(screen.data());
    std::vector<uint8_t> tile(4 + 128 * 128);
    rle_to_raw(tile.data(), entry("GRASS.HPX"));
    constexpr int32_t X = 256, Y = 200;
    auto ours = [&] {
        draw_x = X;
        draw_y = Y;
        blit_raw(tile.data(), v_screen);
    };
    auto peer = [&] {
        uint8_t* d = v_screen + 4 + Y * SW + X;
        const uint8_t* s = tile.data() + 4;
        for (int i = 0; i < 128; ++i) library_memcpy(d + i * SW, s + i * 128, 128);
    };
    spread a, b;
    paired(state, 64, ours, peer, &a, &b);
    benchmark::DoNotOptimize(screen.data());
    report(state, a, b, sense::faster_than_peer, 1.0, "memcpy of the same rows");
    clip_rect = clip_window{};
}

// v_present into screen memory of the given pitch.
void present(benchmark::State& state, int32_t pitch) {
    std::vector<uint8_t> screen(V_SCREEN_SIZE);
    v_screen_attach(screen.data());
    pattern(screen.data() + 4, SW);
    std::vector<uint8_t> memory(static_cast<size_t>(pitch) * SH + 64);
    // Screen memory of a display is page aligned.
    uint8_t* base = memory.data() + (64 - reinterpret_cast<uintptr_t>(memory.data()) % 64) % 64;
    screen_ptr = base;
    screen_pitch = pitch;
    auto peer = [&] {
        const uint8_t* s = v_screen + 4;
        uint8_t* d = base + 80;
        for (int i = 0; i < SH; ++i) library_memcpy(d + i * pitch, s + i * SW, SW);
    };
    spread a, b;
    paired(state, 4, v_present, peer, &a, &b);
    benchmark::DoNotOptimize(memory.data());
    report(state, a, b, sense::faster_than_peer, 0.9, "memcpy of the same rows");
    screen_ptr = nullptr;
    screen_pitch = 0;
}

// The blitters' forms of every image of the archive, made at the level in
// use, against the images' own bytes.
void form_memory(benchmark::State& state) {
    double forms = 0, encoded = 0;
    for (auto _ : state) {
        sprite_reset();
        encoded = 0;
        for (const tool::rhf_record& r : archive().records) {
            const std::string& name = r.name;
            if (name.size() < 4 || name.compare(name.size() - 4, 4, ".HPX") != 0) continue;
            const uint8_t* img = archive().bytes(r);
            if (!hpx_check(img, r.size, false)) continue;
            if (!blit_prepare(img)) {
                state.SkipWithError(("no room for the form of " + name).c_str());
                return;
            }
            encoded += r.size;
        }
        forms = blit_form_bytes();
    }
    sprite_reset();
    report(state, forms, encoded, sense::within_limit, 3.0, "the encoded images");
    state.counters["bytes"] = 1;  // not seconds
}

int register_all() {
    // What the fast paths run on, for the table.
    sprite_reset();
    benchmark::AddCustomContext("blit level", cpu_level_name(blit_level()));
    benchmark::AddCustomContext("blit best", cpu_level_name(cpu_best()));
    auto add = [](const std::string& name, auto fn) {
        benchmark::RegisterBenchmark(name.c_str(), fn)->UseManualTime()->MinTime(0.1);
    };
    benchmark::RegisterBenchmark("blitter forms of every image, memory",
                                 form_memory)->Iterations(1);
    add("blit_raw, 128 x 128 tile", raw_tile);
    add("v_present, pitch 800", [](benchmark::State& s) { present(s, 800); });
    add("v_present, pitch 1024", [](benchmark::State& s) { present(s, 1024); });

    struct image_row {
        const char* entry;
        const char* what;
        double goal;
        bool tile;
    };
    const image_row images[] = {
        {"FLY1.HPX", "ship 48 x 48", 1.5, false},
        {"SHOT1.HPX", "shot 3 x 12", 1.5, false},
        {"ENMY2.HPX", "dart 42 x 76", 1.5, false},
        {"ENMY3.HPX", "saucer 59 x 57", 1.5, false},
        {"BONUS_1.HPX", "bonus 24 x 24", 1.5, false},
        {"BUNK00.HPX", "bunker 128 x 96", 1.0, false},
        {"NUR_LOGO.HPX", "logo 309 x 197", 1.0, false},
        {"HOLE07.HPX", "overlay tile HOLE07", 1.0, true},
        {"HOLE12.HPX", "overlay tile HOLE12", 1.0, true},
    };
    std::vector<blit_case> cases;
    for (const image_row& r : images) {
        if (r.tile) {
            for (cut c : {cut::none, cut::top, cut::bottom}) {
                cases.push_back({r.entry, r.what, blitter::vclip, c, r.goal});
            }
            continue;
        }
        for (cut c : {cut::none, cut::left, cut::right, cut::top, cut::bottom}) {
            cases.push_back({r.entry, r.what, blitter::clip, c, r.goal});
        }
        cases.push_back({r.entry, r.what, blitter::rle, cut::none, r.goal});
    }
    for (const blit_case& c : cases) {
        add(std::string(blitter_name(c.kind)) + ", " + c.what + ", " + cut_name(c.where),
            [c](benchmark::State& s) { rle_case(s, c); });
    }
    return 0;
}

const int registered = register_all();

}  // namespace
