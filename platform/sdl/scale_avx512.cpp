// SPDX-License-Identifier: GPL-2.0-or-later
// The scaled write's avx512 level (x86 alone; what it shares with the
// other levels, and how a level is picked: scale.cpp). Functions built for
// AVX-512 (a target attribute) inside a build for the portable processor,
// called only where cpu_best() allows it.
//
// 64 area pixels at a time: one byte permute picks their palette indices
// out of the picture row (the area is at least as wide as the picture, so
// 64 area columns never reach over more than 64 picture columns), and the
// palette, kept as four 256-byte tables of the colours' bytes in
// registers, turns them into colours with two 128-byte table lookups and a
// blend per byte of colour (none for a byte that is the same in every
// colour, as the unused byte of a surface without alpha is); 64-byte
// streaming stores.

#include <immintrin.h>

#include <cstring>

#include "platform/sdl/scale_levels.h"

#define TAV_AVX512 __attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vbmi")))

namespace {

constexpr int32_t PICTURE_W = SCALE_PICTURE_W;
constexpr scale_area& area = scale_now;

TAV_AVX512 void stream_row(uint32_t* to, const uint32_t* from, int32_t n) {
    scale_by_lines(to, n, [=](int32_t x) { to[x] = from[x]; }, [=](int32_t x) TAV_AVX512 {
        _mm512_stream_si512(reinterpret_cast<__m512i*>(to + x), _mm512_loadu_si512(from + x));
    });
}

// Per group of 64 area columns: its first picture column, the bytes of
// the picture row a load may take from there, and the index of each of its
// pixels from that column.
std::vector<uint16_t> group_base;
std::vector<uint64_t> group_load;  // load mask: bytes inside the picture row
std::vector<uint8_t> group_pick;   // 64 per group
alignas(64) uint8_t colour_bytes[4][256];  // byte k of each palette colour
bool alpha_constant;  // byte 3 is the same in every palette colour

// Where the 64 indices of a group go so that the byte interleaves of
// colours64 leave their colours in order: those interleaves work within
// 16-byte lanes, and put the index at position 16 * lane + 4 * k + j into
// colour 16 * k + 4 * lane + j of the group.
uint32_t interleaved(uint32_t pos) {
    const uint32_t lane = pos / 16, k = pos % 16 / 4, j = pos % 4;
    return 16 * k + 4 * lane + j;
}

// The palette's byte planes, loaded once a frame into registers.
struct byte_tables {
    __m512i t[4][4];
};

[[gnu::always_inline]] TAV_AVX512 inline __m512i plane(const __m512i t[4], __m512i index,
                                                     __mmask64 high) {
    const __m512i lo = _mm512_permutex2var_epi8(t[0], index, t[1]);
    const __m512i hi = _mm512_permutex2var_epi8(t[2], index, t[3]);
    return _mm512_mask_blend_epi8(high, lo, hi);
}

// The colours of the 64 area pixels of group g, in order, as four vectors
// of 16.
template <bool ALPHA_CONSTANT>
[[gnu::always_inline]] TAV_AVX512 inline void colours64(const byte_tables& b, __m512i alpha,
                                                      const uint8_t* src, int32_t g, __m512i& c0,
                                                      __m512i& c1, __m512i& c2, __m512i& c3) {
    const __m512i row = _mm512_maskz_loadu_epi8(group_load[g], src + group_base[g]);
    const __m512i pick = _mm512_loadu_si512(group_pick.data() + 64 * g);
    // (The zeroing form: GCC 12 takes the plain one's undefined
    // pass-through for an uninitialised value.)
    const __m512i index = _mm512_maskz_permutexvar_epi8(~0ull, pick, row);
    const __mmask64 high = _mm512_movepi8_mask(index);
    const __m512i p0 = plane(b.t[0], index, high);
    const __m512i p1 = plane(b.t[1], index, high);
    const __m512i p2 = plane(b.t[2], index, high);
    const __m512i p3 = ALPHA_CONSTANT ? alpha : plane(b.t[3], index, high);
    const __m512i b01lo = _mm512_unpacklo_epi8(p0, p1);
    const __m512i b01hi = _mm512_unpackhi_epi8(p0, p1);
    const __m512i b23lo = _mm512_unpacklo_epi8(p2, p3);
    const __m512i b23hi = _mm512_unpackhi_epi8(p2, p3);
    c0 = _mm512_unpacklo_epi16(b01lo, b23lo);
    c1 = _mm512_unpackhi_epi16(b01lo, b23lo);
    c2 = _mm512_unpacklo_epi16(b01hi, b23hi);
    c3 = _mm512_unpackhi_epi16(b01hi, b23hi);
}

template <bool ALPHA_CONSTANT>
TAV_AVX512 void picture_avx512_with(uint8_t* dst, int32_t pitch, const uint8_t* screen) {
    byte_tables b;
    for (int k = 0; k < 4; ++k) {
        for (int q = 0; q < 4; ++q) b.t[k][q] = _mm512_load_si512(colour_bytes[k] + 64 * q);
    }
    const __m512i alpha = _mm512_set1_epi8(static_cast<char>(colour_bytes[3][0]));
    const bool lines = scale_on_lines(dst, pitch);
    const int32_t groups = static_cast<int32_t>(group_base.size());
    const int32_t whole = lines ? area.area_w / 64 : 0;  // groups streamed from the registers
    for (int32_t y = 0; y < area.area_h;) {
        const int32_t next = scale_run_end(area, y);
        const uint8_t* src = screen + static_cast<size_t>(area.rows[y]) * PICTURE_W;
        for (int32_t g = 0; g < whole; ++g) {
            __m512i c0, c1, c2, c3;
            colours64<ALPHA_CONSTANT>(b, alpha, src, g, c0, c1, c2, c3);
            for (int32_t r = y; r < next; ++r) {
                auto* to = reinterpret_cast<__m512i*>(scale_row(dst, pitch, r) + 64 * g);
                _mm512_stream_si512(to, c0);
                _mm512_stream_si512(to + 1, c1);
                _mm512_stream_si512(to + 2, c2);
                _mm512_stream_si512(to + 3, c3);
            }
        }
        if (whole < groups) {
            for (int32_t g = whole; g < groups; ++g) {
                __m512i c0, c1, c2, c3;
                colours64<ALPHA_CONSTANT>(b, alpha, src, g, c0, c1, c2, c3);
                uint32_t* to = area.ready.data() + 64 * (g - whole);
                _mm512_storeu_si512(to, c0);
                _mm512_storeu_si512(to + 16, c1);
                _mm512_storeu_si512(to + 32, c2);
                _mm512_storeu_si512(to + 48, c3);
            }
            for (int32_t r = y; r < next; ++r) {
                stream_row(scale_row(dst, pitch, r) + 64 * whole, area.ready.data(),
                           area.area_w - 64 * whole);
            }
        }
        y = next;
    }
}

}  // namespace

void scale_prepare_avx512() {
    const int32_t groups = (area.area_w + 63) / 64;
    group_base.assign(groups, 0);
    group_load.assign(groups, 0);
    group_pick.assign(static_cast<size_t>(groups) * 64, 0);
    for (int32_t g = 0; g < groups; ++g) {
        const int32_t base = area.columns[64 * g];
        group_base[g] = static_cast<uint16_t>(base);
        const int32_t inside = PICTURE_W - base;
        group_load[g] = inside >= 64 ? ~0ull : (1ull << inside) - 1;
        for (uint32_t pos = 0; pos < 64; ++pos) {
            const int32_t x = 64 * g + static_cast<int32_t>(interleaved(pos));
            group_pick[64 * g + pos] =
                x < area.area_w ? static_cast<uint8_t>(area.columns[x] - base) : 0;
        }
    }
    for (int k = 0; k < 4; ++k) {
        for (int i = 0; i < 256; ++i) {
            colour_bytes[k][i] = static_cast<uint8_t>(area.palette[i] >> (8 * k));
        }
    }
    alpha_constant = true;
    for (int i = 1; i < 256; ++i) alpha_constant &= colour_bytes[3][i] == colour_bytes[3][0];
}

void scale_write_avx512(uint8_t* dst, int32_t pitch, const uint8_t* screen) {
    if (alpha_constant) {
        picture_avx512_with<true>(dst, pitch, screen);
    } else {
        picture_avx512_with<false>(dst, pitch, screen);
    }
}

TAV_AVX512 void scale_fill_row_avx512(uint32_t* to, int32_t n, uint32_t colour) {
    const __m512i c = _mm512_set1_epi32(static_cast<int>(colour));
    scale_by_lines(to, n, [=](int32_t x) { to[x] = colour; }, [=](int32_t x) TAV_AVX512 {
        _mm512_stream_si512(reinterpret_cast<__m512i*>(to + x), c);
    });
}
