// SPDX-License-Identifier: GPL-2.0-or-later
// The scaled write's avx2 level (x86 alone; what it shares with the other
// levels, and how a level is picked: scale.cpp). Functions built for AVX2
// (a target attribute) inside a build for the portable processor, called
// only where cpu_best() allows it.
//
// Each picture row goes through the palette once, two pixels at a time
// through a table of the colours of every pair of indices, into 800
// colours in the cache, a little at a time between the streaming stores of
// the row above it, and each 8 area pixels take theirs from the 8 colours
// from their first picture column on with one 32-bit permute; 32-byte
// streaming stores, 128 bytes to each area row of the picture row at a
// time. Its cost over the store limit is the palette step, whose table
// lookups a processor without AVX-512's byte permutes cannot keep in
// registers.

#include <immintrin.h>

#include <cstring>

#include "platform/sdl/scale_levels.h"

#define TAV_AVX2 __attribute__((target("avx2")))

namespace {

constexpr int32_t PICTURE_W = SCALE_PICTURE_W;
constexpr scale_area& area = scale_now;

TAV_AVX2 void stream_row(uint32_t* to, const uint32_t* from, int32_t n) {
    scale_by_lines(to, n, [=](int32_t x) { to[x] = from[x]; }, [=](int32_t x) TAV_AVX2 {
        for (int i = 0; i < 16; i += 8) {
            _mm256_stream_si256(reinterpret_cast<__m256i*>(to + x + i),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + x + i)));
        }
    });
}

// Per group of 8 area columns: its first picture column, and each pixel's
// picture column from there (8 area columns never reach over more than 8
// picture columns), 8 to a group, so that a group's pick is one load.
std::vector<uint16_t> eight_base;
std::vector<uint32_t> eight_pick;
// The colours of every pair of palette indices, as two neighbouring
// picture pixels read as one little-endian 16-bit number: the first
// pixel's colour in the low half. Half the lookups of one colour at a
// time; a picture uses a few thousand pairs, which stay in the cache.
// Made again only when the palette changes (512 KB, 64K entries).
std::vector<uint64_t> pair_colours;
uint32_t pairs_palette[256];  // the palette pair_colours was made from
// Two picture rows through the palette, each with room for a group's load
// past its end: the one being written, and the next one, which goes
// through the palette a little at a time between the streaming stores of
// the one being written. That work does not hide behind the stores: on
// the processors measured, any work between streaming stores, even plain
// arithmetic, adds its whole time to theirs. Done a little at a time, it
// measured no slower than whole rows, or 8 or 16 of them, done ahead of
// their stores, and it needs only the two rows in the cache.
alignas(32) uint32_t row_colours[2][PICTURE_W + 8];

TAV_AVX2 void make_pairs() {
    if (!pair_colours.empty() &&
        std::memcmp(pairs_palette, area.palette, sizeof area.palette) == 0) {
        return;
    }
    std::memcpy(pairs_palette, area.palette, sizeof area.palette);
    pair_colours.resize(65536);
    for (int32_t second = 0; second < 256; ++second) {
        const __m256i high = _mm256_set1_epi32(static_cast<int>(area.palette[second]));
        uint64_t* to = pair_colours.data() + 256 * second;
        for (int32_t first = 0; first < 256; first += 8) {
            const __m256i low =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(area.palette + first));
            // Within each 16-byte half: first+0, first+1 | first+4, first+5 ...
            const __m256i a = _mm256_unpacklo_epi32(low, high);
            const __m256i b = _mm256_unpackhi_epi32(low, high);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + first),
                                _mm256_permute2x128_si256(a, b, 0x20));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + first + 4),
                                _mm256_permute2x128_si256(a, b, 0x31));
        }
    }
}

// Picture columns [from, to) of `src` (multiples of 16) through
// the palette into `out`, 16 at a time, as 8 pairs.
[[gnu::always_inline]] TAV_AVX2 inline void through_palette(const uint8_t* src, uint32_t* out,
                                                            int32_t from, int32_t to) {
    const uint64_t* pairs = pair_colours.data();
    for (int32_t x = from; x < to; x += 16) {
        // Each pair's index its own load: taking them out of wider loads
        // costs more than the loads.
        uint16_t w[8];
        for (int32_t i = 0; i < 8; ++i) std::memcpy(w + i, src + x + 2 * i, 2);
        __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pairs + w[0]));
        __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pairs + w[2]));
        __m128i c = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pairs + w[4]));
        __m128i d = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pairs + w[6]));
        a = _mm_insert_epi64(a, static_cast<long long>(pairs[w[1]]), 1);
        b = _mm_insert_epi64(b, static_cast<long long>(pairs[w[3]]), 1);
        c = _mm_insert_epi64(c, static_cast<long long>(pairs[w[5]]), 1);
        d = _mm_insert_epi64(d, static_cast<long long>(pairs[w[7]]), 1);
        _mm256_store_si256(reinterpret_cast<__m256i*>(out + x), _mm256_set_m128i(b, a));
        _mm256_store_si256(reinterpret_cast<__m256i*>(out + x + 8), _mm256_set_m128i(d, c));
    }
}

[[gnu::always_inline]] TAV_AVX2 inline __m256i colours8(const uint32_t* colours,
                                                        const uint16_t* base,
                                                        const uint32_t* pick, int32_t g) {
    const __m256i from = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colours + base[g]));
    return _mm256_permutevar8x32_epi32(
        from, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pick + 8 * g)));
}

// The first `whole` groups (a multiple of 4) of a run of area rows that
// show one picture row, from its first row `to` on: N rows, or `n` where N
// is 0. Each 4 groups' 128 bytes go out to every row of the run from the
// registers; between them, 32 more columns of the next run's picture row
// `src` go through the palette into `coming`, `done` counting them up to
// `last`.
template <int N>
[[gnu::always_inline]] TAV_AVX2 inline void run_avx2(uint8_t* to, int32_t pitch, int32_t n,
                                                     int32_t whole, const uint32_t* colours,
                                                     const uint8_t* src, uint32_t* coming,
                                                     int32_t& done, int32_t last) {
    const uint16_t* base = eight_base.data();
    const uint32_t* pick = eight_pick.data();
    const int32_t rows_here = N ? N : n;
    for (int32_t g = 0; g < whole; g += 4) {
        const __m256i c0 = colours8(colours, base, pick, g);
        const __m256i c1 = colours8(colours, base, pick, g + 1);
        const __m256i c2 = colours8(colours, base, pick, g + 2);
        const __m256i c3 = colours8(colours, base, pick, g + 3);
        uint8_t* row = to + 32 * g;
#pragma GCC unroll 2
        for (int32_t r = 0; r < rows_here; ++r, row += pitch) {
            auto* line = reinterpret_cast<__m256i*>(row);
            _mm256_stream_si256(line, c0);
            _mm256_stream_si256(line + 1, c1);
            _mm256_stream_si256(line + 2, c2);
            _mm256_stream_si256(line + 3, c3);
        }
        // 32 columns a step, a fixed count that unrolls; a window's last
        // block may be 16.
        if (done + 32 <= last) {
            through_palette(src, coming, done, done + 32);
            done += 32;
        } else if (done < last) {
            through_palette(src, coming, done, last);
            done = last;
        }
    }
}

}  // namespace

void scale_prepare_avx2() {
    const int32_t groups = (area.area_w + 7) / 8;
    eight_base.assign(groups, 0);
    eight_pick.assign(static_cast<size_t>(groups) * 8, 0);
    for (int32_t g = 0; g < groups; ++g) {
        const int32_t base = area.columns[8 * g];
        eight_base[g] = static_cast<uint16_t>(base);
        for (int32_t i = 0; i < 8; ++i) {
            const int32_t x = 8 * g + i;
            eight_pick[8 * g + i] =
                x < area.area_w ? static_cast<uint32_t>(area.columns[x] - base) : 0;
        }
    }
    make_pairs();
}

TAV_AVX2 void scale_write_avx2(uint8_t* dst, int32_t pitch, const uint8_t* screen) {
    const bool lines = scale_on_lines(dst, pitch);
    const int32_t groups = static_cast<int32_t>(eight_base.size());
    const int32_t whole = lines ? area.area_w / 32 * 4 : 0;  // groups streamed from the registers
    int32_t now = 0;  // row_colours[now] holds the picture row being written
    // Locals: the colours' stores may alias anything in memory.
    const int32_t first = area.pic_from, last = area.pic_to;
    if (area.area_h > 0) through_palette(screen + static_cast<size_t>(area.rows[0]) * PICTURE_W,
                                    row_colours[0], first, last);
    for (int32_t y = 0; y < area.area_h;) {
        const int32_t next = scale_run_end(area, y);
        const uint32_t* colours = row_colours[now];
        uint32_t* coming = row_colours[1 - now];
        // The next run's picture row, 32 columns for each 4 groups written.
        const uint8_t* src =
            screen + static_cast<size_t>(area.rows[next < area.area_h ? next : y]) * PICTURE_W;
        int32_t done = next < area.area_h ? first : last;  // its columns through the palette so far
        uint8_t* to = reinterpret_cast<uint8_t*>(scale_row(dst, pitch, y));
        // A picture row shows on one or two area rows at every size up to
        // twice the picture's height.
        const int32_t n = next - y;
        if (n == 1) {
            run_avx2<1>(to, pitch, n, whole, colours, src, coming, done, last);
        } else if (n == 2) {
            run_avx2<2>(to, pitch, n, whole, colours, src, coming, done, last);
        } else {
            run_avx2<0>(to, pitch, n, whole, colours, src, coming, done, last);
        }
        if (whole < groups) {
            for (int32_t g = whole; g < groups; ++g) {
                _mm256_storeu_si256(
                    reinterpret_cast<__m256i*>(area.ready.data() + 8 * (g - whole)),
                    colours8(colours, eight_base.data(), eight_pick.data(), g));
            }
            for (int32_t r = y; r < next; ++r) {
                stream_row(scale_row(dst, pitch, r) + 8 * whole, area.ready.data(),
                           area.area_w - 8 * whole);
            }
        }
        if (done < last) through_palette(src, coming, done, last);
        now = 1 - now;
        y = next;
    }
}

TAV_AVX2 void scale_fill_row_avx2(uint32_t* to, int32_t n, uint32_t colour) {
    const __m256i c = _mm256_set1_epi32(static_cast<int>(colour));
    scale_by_lines(to, n, [=](int32_t x) { to[x] = colour; }, [=](int32_t x) TAV_AVX2 {
        _mm256_stream_si256(reinterpret_cast<__m256i*>(to + x), c);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(to + x + 8), c);
    });
}
