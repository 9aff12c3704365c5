// SPDX-License-Identifier: GPL-2.0-or-later
// The picture's scaled write into the window's 32-bit surface.
//
// The surface is read by the window system right after each frame, so its
// memory lies in another core's cache, and a store that goes through the
// cache first fetches the line back. So the area is written with stores
// that skip the cache, whole aligned lines at a time; everything else is
// done once per picture row, and an area row that shows the same picture
// row as the one above is only written again. Where every area row starts
// on a cache line, as it does in a full-screen window, the colours go from
// the registers straight into every area row that shows them; otherwise
// one area row is made ready in a buffer of our own that stays in the
// cache, and streamed out from there into each of those rows.
//
// The picture's columns at the sides, which the game never draws on, are
// written only on the first two frames after a prepare: after that, each
// frame compares the picture with the second's from either side, and only
// the area columns of picture columns that changed since are written, and
// handed to the window system.
//
// The write takes one of three levels, the best the processor has:
// - "avx512" (AVX-512 with its byte permutes, VBMI), 64 area pixels at a
//   time: one permute picks their palette indices out of the picture row
//   (the area is at least as wide as the picture, so 64 area columns never
//   reach over more than 64 picture columns), and the palette, kept as four
//   256-byte tables of the colours' bytes in registers, turns them into
//   colours with two 128-byte table lookups and a blend per byte of colour
//   (none for a byte that is the same in every colour, as the unused byte
//   of a surface without alpha is); 64-byte streaming stores;
// - "avx2": each picture row goes through the palette once, two pixels
//   at a time through a table of the colours of every pair of indices,
//   into 800 colours in the cache, a little at a time between the
//   streaming stores of the row above it, and each 8 area pixels take
//   theirs from the 8 colours from their first picture column on with one
//   32-bit permute; 32-byte streaming stores, 128 bytes to each area row
//   of the picture row at a time. Its cost over the store limit is the
//   palette step, whose table lookups a processor without AVX-512's byte
//   permutes cannot keep in registers;
// - "plain", on every processor and for an area narrower than the picture:
//   each area pixel through its picture column and the palette; 16-byte
//   streaming stores.
//
// What scale_prepare is asked to write, for measuring and testing (the
// game takes it from TAV_PICTURE_WRITE, picture.cpp): "avx512", "avx2" or
// "plain" forces that level (never one above what the processor runs);
// "store-limit" writes the area with a constant colour of varied bytes
// (some processors write lines of zeros for less) in the widest streaming
// stores the processor has, the most any picture write can hope for;
// "store-limit-avx2" and "store-limit-plain" the same in the stores of
// that level (32 and 16 bytes), the limit of a processor that has no
// wider ones;
// "none" writes nothing at all.

#include "platform/sdl/scale.h"

#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TAV_X86 1
#define TAV_VBMI __attribute__((target("avx2,avx512f,avx512bw,avx512vbmi")))
#define TAV_AVX2 __attribute__((target("avx2")))
#endif

namespace {

constexpr int32_t PICTURE_W = 800;
constexpr int32_t PICTURE_H = 600;
constexpr uint32_t LIMIT_COLOUR = 0x80A0C0E0u;

enum class write_kind { picture, store_limit, none };
enum level : int { plain, avx2, avx512 };

write_kind kind = write_kind::picture;
level used = plain;  // the level of the prepared area's picture write
uint32_t palette[256];
int32_t full_w;          // the area's width
int32_t window_x;        // the first area column written (a multiple of 16)
int32_t area_w, area_h;  // the columns written from window_x on, and the rows
std::vector<uint16_t> columns;  // picture column of each area column written
std::vector<uint16_t> rows;     // picture row of each area row
// One area row in the surface's format, padded to whole 64-pixel groups.
std::vector<uint32_t> ready;

// The end of the run of area rows from y on that show the same picture row.
int32_t run_end(int32_t y) {
    int32_t next = y + 1;
    while (next < area_h && rows[next] == rows[y]) ++next;
    return next;
}

uint32_t* area_row(uint8_t* dst, int32_t pitch, int32_t y) {
    return reinterpret_cast<uint32_t*>(dst + static_cast<int64_t>(y) * pitch);
}

// The picture columns that a frame has to go through: those of the area
// columns written, [pic_from, pic_to), on whole 16-column blocks.
int32_t pic_from, pic_to = PICTURE_W;

// The columns that change. A frame is written whole right after a prepare
// (a new surface, size or palette, or another way in turn), and whole again
// the frame after, whose picture is then kept; from then on, the columns
// of every row are compared with it from each side up to the ones known to
// have changed, and only the area columns of picture columns that changed
// since are written: the rest of the surface already shows them. The
// picture's columns at the sides that the game never draws on are so left
// as they are, and so is the surface there.
bool fresh = true;
std::vector<uint8_t> kept;          // empty until the picture is kept
int32_t changed_lo, changed_hi;     // picture columns [lo, hi) changed since

// Where a and b differ first in [0, n), and last in [from, PICTURE_W):
// called only once the library's compare has found that they do, which
// happens a few times after a prepare.
int32_t first_difference(const uint8_t* a, const uint8_t* b, int32_t n) {
    int32_t x = 0;
    while (x < n && a[x] == b[x]) ++x;
    return x;
}

int32_t last_difference(const uint8_t* a, const uint8_t* b, int32_t from) {
    int32_t x = PICTURE_W - 1;
    while (x > from && a[x] == b[x]) --x;
    return x;
}

// Widens [changed_lo, changed_hi) over every column where `screen`
// differs from the kept picture.
void widen_changed(const uint8_t* screen) {
    constexpr int32_t AHEAD = 16;
    for (int32_t y = 0; y < PICTURE_H; ++y) {
        const uint8_t* a = screen + static_cast<size_t>(y) * PICTURE_W;
        const uint8_t* b = kept.data() + static_cast<size_t>(y) * PICTURE_W;
        // The sides are not in the cache: asked for some rows ahead, their
        // lines come in side by side.
        if (y + AHEAD < PICTURE_H) {
            const size_t ahead = static_cast<size_t>(AHEAD) * PICTURE_W;
            for (const uint8_t* p : {a + ahead, b + ahead}) {
                __builtin_prefetch(p);
                __builtin_prefetch(p + 64);
                __builtin_prefetch(p + PICTURE_W - 128);
                __builtin_prefetch(p + PICTURE_W - 64);
            }
        }
        // The library's compare for the common case: nothing differs.
        if (std::memcmp(a, b, static_cast<size_t>(changed_lo)) != 0) {
            changed_lo = first_difference(a, b, changed_lo);
        }
        const size_t right = static_cast<size_t>(PICTURE_W - changed_hi);
        if (std::memcmp(a + changed_hi, b + changed_hi, right) != 0) {
            changed_hi = last_difference(a, b, changed_hi) + 1;
        }
    }
}

// The plain way: each area pixel through its picture column.
void ready_plain(const uint8_t* src) {
    const uint16_t* col = columns.data();
    uint32_t* out = ready.data();
    for (int32_t x = 0; x < area_w; ++x) out[x] = palette[src[col[x]]];
}

#if TAV_X86

level processor_level() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vbmi")) {
        return avx512;
    }
    return __builtin_cpu_supports("avx2") ? avx2 : plain;
}

// n pixels from `from` (cached) to `to` (the surface): the pixels up to
// the first 64-byte line and after the last one with plain stores, the
// whole lines between with streaming stores, the fence coming at the end
// of the frame. 16-byte stores, the widest of every x86-64 processor.
void stream_row(uint32_t* to, const uint32_t* from, int32_t n) {
    int32_t x = 0;
    for (; x < n && (reinterpret_cast<uintptr_t>(to + x) & 63) != 0; ++x) to[x] = from[x];
    for (; x + 16 <= n; x += 16) {
        for (int i = 0; i < 16; i += 4) {
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + x + i),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x + i)));
        }
    }
    for (; x < n; ++x) to[x] = from[x];
}

TAV_AVX2 void stream_row_avx2(uint32_t* to, const uint32_t* from, int32_t n) {
    int32_t x = 0;
    for (; x < n && (reinterpret_cast<uintptr_t>(to + x) & 63) != 0; ++x) to[x] = from[x];
    for (; x + 16 <= n; x += 16) {
        for (int i = 0; i < 16; i += 8) {
            _mm256_stream_si256(reinterpret_cast<__m256i*>(to + x + i),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + x + i)));
        }
    }
    for (; x < n; ++x) to[x] = from[x];
}

TAV_VBMI void stream_row_avx512(uint32_t* to, const uint32_t* from, int32_t n) {
    int32_t x = 0;
    for (; x < n && (reinterpret_cast<uintptr_t>(to + x) & 63) != 0; ++x) to[x] = from[x];
    for (; x + 16 <= n; x += 16) {
        _mm512_stream_si512(reinterpret_cast<__m512i*>(to + x), _mm512_loadu_si512(from + x));
    }
    for (; x < n; ++x) to[x] = from[x];
}

// Whether every area row starts on a 64-byte line.
bool on_lines(const uint8_t* dst, int32_t pitch) {
    return reinterpret_cast<uintptr_t>(dst) % 64 == 0 && pitch % 64 == 0;
}

// ---- avx512 ----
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

void prepare_avx512() {
    const int32_t groups = (area_w + 63) / 64;
    group_base.assign(groups, 0);
    group_load.assign(groups, 0);
    group_pick.assign(static_cast<size_t>(groups) * 64, 0);
    for (int32_t g = 0; g < groups; ++g) {
        const int32_t base = columns[64 * g];
        group_base[g] = static_cast<uint16_t>(base);
        const int32_t inside = PICTURE_W - base;
        group_load[g] = inside >= 64 ? ~0ull : (1ull << inside) - 1;
        for (uint32_t pos = 0; pos < 64; ++pos) {
            const int32_t x = 64 * g + static_cast<int32_t>(interleaved(pos));
            group_pick[64 * g + pos] =
                x < area_w ? static_cast<uint8_t>(columns[x] - base) : 0;
        }
    }
    for (int k = 0; k < 4; ++k) {
        for (int i = 0; i < 256; ++i) colour_bytes[k][i] = static_cast<uint8_t>(palette[i] >> (8 * k));
    }
    alpha_constant = true;
    for (int i = 1; i < 256; ++i) alpha_constant &= colour_bytes[3][i] == colour_bytes[3][0];
}

// The palette's byte planes, loaded once a frame into registers.
struct byte_tables {
    __m512i t[4][4];
};

[[gnu::always_inline]] TAV_VBMI inline __m512i plane(const __m512i t[4], __m512i index,
                                                     __mmask64 high) {
    const __m512i lo = _mm512_permutex2var_epi8(t[0], index, t[1]);
    const __m512i hi = _mm512_permutex2var_epi8(t[2], index, t[3]);
    return _mm512_mask_blend_epi8(high, lo, hi);
}

// The colours of the 64 area pixels of group g, in order, as four vectors
// of 16.
template <bool ALPHA_CONSTANT>
[[gnu::always_inline]] TAV_VBMI inline void colours64(const byte_tables& b, __m512i alpha,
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
TAV_VBMI void picture_avx512_with(uint8_t* dst, int32_t pitch, const uint8_t* screen) {
    byte_tables b;
    for (int k = 0; k < 4; ++k) {
        for (int q = 0; q < 4; ++q) b.t[k][q] = _mm512_load_si512(colour_bytes[k] + 64 * q);
    }
    const __m512i alpha = _mm512_set1_epi8(static_cast<char>(colour_bytes[3][0]));
    const bool lines = on_lines(dst, pitch);
    const int32_t groups = static_cast<int32_t>(group_base.size());
    const int32_t whole = lines ? area_w / 64 : 0;  // groups streamed from the registers
    for (int32_t y = 0; y < area_h;) {
        const int32_t next = run_end(y);
        const uint8_t* src = screen + static_cast<size_t>(rows[y]) * PICTURE_W;
        for (int32_t g = 0; g < whole; ++g) {
            __m512i c0, c1, c2, c3;
            colours64<ALPHA_CONSTANT>(b, alpha, src, g, c0, c1, c2, c3);
            for (int32_t r = y; r < next; ++r) {
                auto* to = reinterpret_cast<__m512i*>(area_row(dst, pitch, r) + 64 * g);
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
                uint32_t* to = ready.data() + 64 * (g - whole);
                _mm512_storeu_si512(to, c0);
                _mm512_storeu_si512(to + 16, c1);
                _mm512_storeu_si512(to + 32, c2);
                _mm512_storeu_si512(to + 48, c3);
            }
            for (int32_t r = y; r < next; ++r) {
                stream_row_avx512(area_row(dst, pitch, r) + 64 * whole, ready.data(),
                                  area_w - 64 * whole);
            }
        }
        y = next;
    }
}

void picture_avx512(uint8_t* dst, int32_t pitch, const uint8_t* screen) {
    if (alpha_constant) {
        picture_avx512_with<true>(dst, pitch, screen);
    } else {
        picture_avx512_with<false>(dst, pitch, screen);
    }
}

// ---- avx2 ----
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
    if (!pair_colours.empty() && std::memcmp(pairs_palette, palette, sizeof palette) == 0) return;
    std::memcpy(pairs_palette, palette, sizeof palette);
    pair_colours.resize(65536);
    for (int32_t second = 0; second < 256; ++second) {
        const __m256i high = _mm256_set1_epi32(static_cast<int>(palette[second]));
        uint64_t* to = pair_colours.data() + 256 * second;
        for (int32_t first = 0; first < 256; first += 8) {
            const __m256i low =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(palette + first));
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

void prepare_avx2() {
    const int32_t groups = (area_w + 7) / 8;
    eight_base.assign(groups, 0);
    eight_pick.assign(static_cast<size_t>(groups) * 8, 0);
    for (int32_t g = 0; g < groups; ++g) {
        const int32_t base = columns[8 * g];
        eight_base[g] = static_cast<uint16_t>(base);
        for (int32_t i = 0; i < 8; ++i) {
            const int32_t x = 8 * g + i;
            eight_pick[8 * g + i] = x < area_w ? static_cast<uint32_t>(columns[x] - base) : 0;
        }
    }
    make_pairs();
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

TAV_AVX2 void picture_avx2(uint8_t* dst, int32_t pitch, const uint8_t* screen) {
    const bool lines = on_lines(dst, pitch);
    const int32_t groups = static_cast<int32_t>(eight_base.size());
    const int32_t whole = lines ? area_w / 32 * 4 : 0;  // groups streamed from the registers
    int32_t now = 0;  // row_colours[now] holds the picture row being written
    // Locals: the colours' stores may alias anything in memory.
    const int32_t first = pic_from, last = pic_to;
    if (area_h > 0) through_palette(screen + static_cast<size_t>(rows[0]) * PICTURE_W,
                                    row_colours[0], first, last);
    for (int32_t y = 0; y < area_h;) {
        const int32_t next = run_end(y);
        const uint32_t* colours = row_colours[now];
        uint32_t* coming = row_colours[1 - now];
        // The next run's picture row, 32 columns for each 4 groups written.
        const uint8_t* src = screen + static_cast<size_t>(rows[next < area_h ? next : y]) * PICTURE_W;
        int32_t done = next < area_h ? first : last;  // its columns through the palette so far
        uint8_t* to = reinterpret_cast<uint8_t*>(area_row(dst, pitch, y));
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
                    reinterpret_cast<__m256i*>(ready.data() + 8 * (g - whole)),
                    colours8(colours, eight_base.data(), eight_pick.data(), g));
            }
            for (int32_t r = y; r < next; ++r) {
                stream_row_avx2(area_row(dst, pitch, r) + 8 * whole, ready.data(),
                                area_w - 8 * whole);
            }
        }
        if (done < last) through_palette(src, coming, done, last);
        now = 1 - now;
        y = next;
    }
}

// ---- the store limit ----
void fill_row(uint32_t* to, int32_t n) {
    int32_t x = 0;
    for (; x < n && (reinterpret_cast<uintptr_t>(to + x) & 63) != 0; ++x) to[x] = LIMIT_COLOUR;
    const __m128i c = _mm_set1_epi32(static_cast<int>(LIMIT_COLOUR));
    for (; x + 4 <= n; x += 4) _mm_stream_si128(reinterpret_cast<__m128i*>(to + x), c);
    for (; x < n; ++x) to[x] = LIMIT_COLOUR;
}

TAV_AVX2 void fill_row_avx2(uint32_t* to, int32_t n) {
    int32_t x = 0;
    for (; x < n && (reinterpret_cast<uintptr_t>(to + x) & 63) != 0; ++x) to[x] = LIMIT_COLOUR;
    const __m256i c = _mm256_set1_epi32(static_cast<int>(LIMIT_COLOUR));
    for (; x + 16 <= n; x += 16) {
        _mm256_stream_si256(reinterpret_cast<__m256i*>(to + x), c);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(to + x + 8), c);
    }
    for (; x < n; ++x) to[x] = LIMIT_COLOUR;
}

TAV_VBMI void fill_row_avx512(uint32_t* to, int32_t n) {
    int32_t x = 0;
    for (; x < n && (reinterpret_cast<uintptr_t>(to + x) & 63) != 0; ++x) to[x] = LIMIT_COLOUR;
    const __m512i c = _mm512_set1_epi32(static_cast<int>(LIMIT_COLOUR));
    for (; x + 16 <= n; x += 16) _mm512_stream_si512(reinterpret_cast<__m512i*>(to + x), c);
    for (; x < n; ++x) to[x] = LIMIT_COLOUR;
}

void store_limit(uint8_t* dst, int32_t pitch, level widest) {
    for (int32_t y = 0; y < area_h; ++y) {
        uint32_t* to = area_row(dst, pitch, y);
        if (widest == avx512) {
            fill_row_avx512(to, area_w);
        } else if (widest == avx2) {
            fill_row_avx2(to, area_w);
        } else {
            fill_row(to, area_w);
        }
    }
}

void fence() { _mm_sfence(); }

#else  // a processor without streaming stores that we know of

level processor_level() { return plain; }
void prepare_avx512() {}
void prepare_avx2() {}
void picture_avx512(uint8_t*, int32_t, const uint8_t*) {}
void picture_avx2(uint8_t*, int32_t, const uint8_t*) {}
void stream_row(uint32_t* to, const uint32_t* from, int32_t n) {
    std::memcpy(to, from, static_cast<size_t>(n) * 4);
}
void store_limit(uint8_t* dst, int32_t pitch, level) {
    for (int32_t y = 0; y < area_h; ++y) {
        uint32_t* to = area_row(dst, pitch, y);
        for (int32_t x = 0; x < area_w; ++x) to[x] = LIMIT_COLOUR;
    }
}
void fence() {}

#endif

const level processor = processor_level();
level limit_level = processor;  // the stores the store limit writes with

void picture_plain(uint8_t* dst, int32_t pitch, const uint8_t* screen) {
    for (int32_t y = 0; y < area_h;) {
        const int32_t next = run_end(y);
        ready_plain(screen + static_cast<size_t>(rows[y]) * PICTURE_W);
        for (int32_t r = y; r < next; ++r) {
            stream_row(area_row(dst, pitch, r), ready.data(), area_w);
        }
        y = next;
    }
}

// What `a` asks for: the kind of write, and the highest level the picture
// may take.
write_kind asked(const char* a, level& highest) {
    highest = processor;
    limit_level = processor;
    if (!a) return write_kind::picture;
    if (std::strcmp(a, "store-limit") == 0) return write_kind::store_limit;
    if (std::strcmp(a, "store-limit-avx2") == 0) {
        limit_level = processor > avx2 ? avx2 : processor;
        return write_kind::store_limit;
    }
    if (std::strcmp(a, "store-limit-plain") == 0) {
        limit_level = plain;
        return write_kind::store_limit;
    }
    if (std::strcmp(a, "none") == 0) return write_kind::none;
    if (std::strcmp(a, "plain") == 0) highest = plain;
    if (std::strcmp(a, "avx2") == 0 && processor > avx2) highest = avx2;
    return write_kind::picture;
}

// Area columns [x0, x1) to be written from now on, and the level's tables
// for them.
void set_window(int32_t x0, int32_t x1) {
    window_x = x0;
    area_w = x1 - x0;
    columns.resize(static_cast<size_t>(area_w));
    for (int32_t x = 0; x < area_w; ++x) {
        columns[x] = static_cast<uint16_t>(static_cast<int64_t>(x0 + x) * PICTURE_W / full_w);
    }
    ready.assign(static_cast<size_t>((area_w + 63) / 64) * 64, 0);
    pic_from = area_w > 0 ? columns[0] / 16 * 16 : 0;
    pic_to = area_w > 0 ? (columns[area_w - 1] + 16) / 16 * 16 : 0;
    if (pic_to > PICTURE_W) pic_to = PICTURE_W;
    if (kind != write_kind::picture) return;
    if (used == avx512) prepare_avx512();
    if (used == avx2) prepare_avx2();
}

// The first area column that shows picture column `x` or one right of it.
int32_t area_column(int32_t x) {
    return static_cast<int32_t>((static_cast<int64_t>(x) * full_w + PICTURE_W - 1) / PICTURE_W);
}

void write_window(uint8_t* dst, int32_t pitch, const uint8_t* screen) {
    uint8_t* at = dst + static_cast<int64_t>(window_x) * 4;
    if (used == avx512) {
        picture_avx512(at, pitch, screen);
    } else if (used == avx2) {
        picture_avx2(at, pitch, screen);
    } else {
        picture_plain(at, pitch, screen);
    }
}

}  // namespace

void scale_prepare(const uint32_t* surface_palette, int32_t out_w, int32_t out_h,
                   const char* write) {
    level highest;
    kind = asked(write, highest);
    std::memcpy(palette, surface_palette, sizeof palette);
    full_w = out_w > 0 ? out_w : 0;
    area_h = out_h > 0 ? out_h : 0;
    rows.resize(static_cast<size_t>(area_h));
    for (int32_t y = 0; y < area_h; ++y) {
        rows[y] = static_cast<uint16_t>(static_cast<int64_t>(y) * PICTURE_H / area_h);
    }
    // Narrower than the picture, a group of area columns can reach over
    // more picture columns than one load holds.
    used = full_w >= PICTURE_W ? highest : plain;
    set_window(0, full_w);
    fresh = true;
}

scale_span scale_picture(uint8_t* dst, int32_t dst_pitch, const uint8_t* screen) {
    const scale_span whole{0, full_w};
    switch (kind) {
    case write_kind::none:
        return whole;  // as the picture would be: only the write is left out
    case write_kind::store_limit:
        store_limit(dst, dst_pitch, limit_level);
        fence();
        return whole;
    case write_kind::picture:
        break;
    }
    if (fresh || kept.empty()) {
        // Whole (the window is the whole area until the picture is kept);
        // the frame after a prepare keeps its picture.
        write_window(dst, dst_pitch, screen);
        fence();
        if (fresh) {
            fresh = false;
            kept.clear();
        } else {
            kept.assign(screen, screen + static_cast<size_t>(PICTURE_W) * PICTURE_H);
            changed_lo = PICTURE_W;
            changed_hi = 0;
        }
        return whole;
    }
    widen_changed(screen);
    if (changed_lo >= changed_hi) return scale_span{0, 0};  // the kept picture still
    int32_t x0 = area_column(changed_lo) / 16 * 16;
    int32_t x1 = (area_column(changed_hi) + 15) / 16 * 16;
    if (x1 > full_w) x1 = full_w;
    if (x0 != window_x || x1 != window_x + area_w) set_window(x0, x1);
    write_window(dst, dst_pitch, screen);
    fence();
    return scale_span{window_x, area_w};
}

const char* scale_write_name() {
    switch (kind) {
    case write_kind::none:
        return "none";
    case write_kind::store_limit:
        if (limit_level == processor) return "store-limit";
        return limit_level == avx2 ? "store-limit-avx2" : "store-limit-plain";
    case write_kind::picture:
        break;
    }
    return used == avx512 ? "avx512" : used == avx2 ? "avx2" : "plain";
}
