#include "platform/sdl/scale.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstring>
#include <vector>

namespace {

constexpr int32_t PICTURE_W = 800;
constexpr int32_t PICTURE_H = 600;

uint32_t surface_palette[256];
int32_t area_w, area_h;
std::vector<uint16_t> columns;  // picture column of each area column

// One area row: each column through its picture column and the palette.
// The window system reads the surface right after each frame, so its
// memory lies in another core's cache: stores that skip the cache (where
// the processor has them) spare fetching every line back before it is
// overwritten, which otherwise is most of the time here.
void scale_row(uint32_t* dst, const uint8_t* src, const uint16_t* col, int n) {
    const uint32_t* pal = surface_palette;
    int x = 0;
#if defined(__SSE2__)
    for (; x < n && (reinterpret_cast<uintptr_t>(dst + x) & 15) != 0; ++x) {
        dst[x] = pal[src[col[x]]];
    }
    for (; x + 4 <= n; x += 4) {
        const __m128i four = _mm_setr_epi32(
            static_cast<int>(pal[src[col[x]]]), static_cast<int>(pal[src[col[x + 1]]]),
            static_cast<int>(pal[src[col[x + 2]]]), static_cast<int>(pal[src[col[x + 3]]]));
        _mm_stream_si128(reinterpret_cast<__m128i*>(dst + x), four);
    }
#endif
    for (; x < n; ++x) dst[x] = pal[src[col[x]]];
}

// The same at the picture's own size, where each area column is its
// picture column: eight pixels come from one load of the screen row.
void convert_row(uint32_t* dst, const uint8_t* src, int n) {
    const uint32_t* pal = surface_palette;
    int x = 0;
#if defined(__SSE2__)
    for (; x < n && (reinterpret_cast<uintptr_t>(dst + x) & 15) != 0; ++x) dst[x] = pal[src[x]];
    for (; x + 8 <= n; x += 8) {
        uint64_t e;
        std::memcpy(&e, src + x, 8);
        const __m128i lo = _mm_setr_epi32(
            static_cast<int>(pal[e & 255]), static_cast<int>(pal[(e >> 8) & 255]),
            static_cast<int>(pal[(e >> 16) & 255]), static_cast<int>(pal[(e >> 24) & 255]));
        const __m128i hi = _mm_setr_epi32(
            static_cast<int>(pal[(e >> 32) & 255]), static_cast<int>(pal[(e >> 40) & 255]),
            static_cast<int>(pal[(e >> 48) & 255]), static_cast<int>(pal[e >> 56]));
        _mm_stream_si128(reinterpret_cast<__m128i*>(dst + x), lo);
        _mm_stream_si128(reinterpret_cast<__m128i*>(dst + x + 4), hi);
    }
#endif
    for (; x < n; ++x) dst[x] = pal[src[x]];
}

}  // namespace

void scale_prepare(const uint32_t* palette, int32_t out_w, int32_t out_h) {
    std::memcpy(surface_palette, palette, sizeof surface_palette);
    area_w = out_w;
    area_h = out_h;
    columns.resize(static_cast<size_t>(out_w));
    for (int32_t x = 0; x < out_w; ++x) {
        columns[x] = static_cast<uint16_t>(static_cast<int64_t>(x) * PICTURE_W / out_w);
    }
}

void scale_picture(uint8_t* dst, int32_t dst_pitch, const uint8_t* screen) {
    for (int32_t y = 0; y < area_h; ++y) {
        const int32_t sy = static_cast<int32_t>(static_cast<int64_t>(y) * PICTURE_H / area_h);
        uint32_t* row = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(y) * dst_pitch);
        const uint8_t* src = screen + static_cast<size_t>(sy) * PICTURE_W;
        if (area_w == PICTURE_W) {
            convert_row(row, src, area_w);
        } else {
            scale_row(row, src, columns.data(), area_w);
        }
    }
#if defined(__SSE2__)
    _mm_sfence();
#endif
}
