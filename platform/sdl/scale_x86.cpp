// SPDX-License-Identifier: GPL-2.0-or-later
// The scaled write's rows at the portable level on x86: 16-byte streaming
// stores, which every x86-64 processor has, for the picture (its rows
// from a buffer, and its whole lines from the registers) and for the
// store limit. The build takes this file, scale_avx2.cpp and
// scale_avx512.cpp on x86 alone (what they share with the portable level,
// and how a level is picked: scale.cpp).

#include <immintrin.h>

#include <cstring>

#include "platform/sdl/scale_levels.h"

// n pixels from `from` (cached) to `to` (the surface).
void scale_stream_row_x86(uint32_t* to, const uint32_t* from, int32_t n) {
    scale_by_lines(to, n, [=](int32_t x) { to[x] = from[x]; }, [=](int32_t x) {
        for (int i = 0; i < 16; i += 4) {
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + x + i),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x + i)));
        }
    });
}

void scale_portable_lines_x86(uint8_t* dst, int32_t pitch, const uint8_t* screen) {
    scale_portable_lines(
        dst, pitch, screen,
        [](uint8_t* to, const uint64_t* px) {
            __m128i v;
            std::memcpy(&v, px, sizeof v);
            _mm_stream_si128(reinterpret_cast<__m128i*>(to), v);
        },
        scale_stream_row_x86);
}

// n pixels of one colour.
void scale_fill_row_x86(uint32_t* to, int32_t n, uint32_t colour) {
    const __m128i c = _mm_set1_epi32(static_cast<int>(colour));
    scale_by_lines(to, n, [=](int32_t x) { to[x] = colour; }, [=](int32_t x) {
        for (int i = 0; i < 16; i += 4) _mm_stream_si128(reinterpret_cast<__m128i*>(to + x + i), c);
    });
}

void scale_fence_x86() { _mm_sfence(); }
