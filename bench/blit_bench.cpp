// One frame's drawing: 30 tiles (raw, and run-length for the second layer)
// and about 100 clipped sprites, into a 640 x 600 v_screen.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "video/sprite.h"

namespace {

using bytes = std::vector<uint8_t>;

void put_u16(bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

bytes screen() {
    bytes b;
    put_u16(b, 640);
    put_u16(b, 600);
    b.resize(4 + 640 * 600, 0);
    return b;
}

// A run-length image with runs of every kind: a literal, a fill and a
// transparent gap in turn, as sprites and overlay tiles have.
bytes rle_image(uint16_t w, uint16_t h, std::mt19937& rng) {
    bytes b;
    put_u16(b, w);
    put_u16(b, h);
    for (uint16_t y = 0; y < h; ++y) {
        uint32_t left = w;
        while (left > 0) {
            const uint32_t n = std::min<uint32_t>(left, 1 + rng() % 24);
            switch (rng() % 3) {
            case 0:
                b.push_back(static_cast<uint8_t>(n));
                for (uint32_t i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(rng()));
                break;
            case 1:
                b.push_back(static_cast<uint8_t>(256 - n));
                b.push_back(static_cast<uint8_t>(rng()));
                break;
            default:
                b.push_back(0);
                b.push_back(static_cast<uint8_t>(n));
            }
            left -= n;
        }
        b.push_back(0);
        b.push_back(0);
    }
    return b;
}

struct frame_data {
    bytes dst = screen();
    bytes raw_tile;
    bytes overlay_tile;
    std::vector<bytes> sprites;
    std::vector<std::pair<int32_t, int32_t>> places;
};

frame_data make_frame() {
    std::mt19937 rng(7);
    frame_data f;
    f.overlay_tile = rle_image(128, 128, rng);
    f.raw_tile.resize(4 + 128 * 128);
    rle_to_raw(f.raw_tile.data(), rle_image(128, 128, rng).data());
    for (int i = 0; i < 8; ++i) f.sprites.push_back(rle_image(32, 32, rng));
    for (int i = 0; i < 100; ++i) {
        f.places.emplace_back(static_cast<int32_t>(rng() % 700) - 30,
                              static_cast<int32_t>(rng() % 660) - 30);
    }
    return f;
}

void BM_frame(benchmark::State& state) {
    frame_data f = make_frame();
    clip_rect = clip_window{0, 600, 0, 640};
    for (auto _ : state) {
        // The background scrolls: the top tile row is cut.
        for (int row = 0; row < 6; ++row) {
            for (int col = 0; col < 5; ++col) {
                draw_x = col * 128;
                draw_y = row * 128 - 40;
                blit_raw(f.raw_tile.data(), f.dst.data());
                blit_rle_vclip(f.overlay_tile.data(), f.dst.data());
            }
        }
        for (size_t i = 0; i < f.places.size(); ++i) {
            draw_x = f.places[i].first;
            draw_y = f.places[i].second;
            blit_rle_clip(f.sprites[i % f.sprites.size()].data(), f.dst.data());
        }
        benchmark::DoNotOptimize(f.dst.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_frame);

void BM_sprites_cut_at_the_sides(benchmark::State& state) {
    frame_data f = make_frame();
    clip_rect = clip_window{0, 600, 0, 640};
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            draw_x = (i & 1) ? -13 : 625;
            draw_y = i * 5;
            blit_rle_clip(f.sprites[i % f.sprites.size()].data(), f.dst.data());
        }
        benchmark::DoNotOptimize(f.dst.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_sprites_cut_at_the_sides);

}  // namespace

BENCHMARK_MAIN();
