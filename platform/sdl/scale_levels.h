// SPDX-License-Identifier: GPL-2.0-or-later
// What the scaled write's files tell each other: the area that
// scale_prepare worked out (scale.cpp), which every level writes from, and
// the calls of the x86 levels.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/cpu.h"

constexpr int32_t SCALE_PICTURE_W = 800;
constexpr int32_t SCALE_PICTURE_H = 600;

struct scale_area {
    uint32_t palette[256];           // in the surface's pixel format
    int32_t area_w, area_h;          // the columns written from the window's first on, the rows
    std::vector<uint16_t> columns;   // picture column of each area column written
    std::vector<uint16_t> rows;      // picture row of each area row
    std::vector<uint32_t> ready;     // one area row, padded to whole 64-pixel groups and 4 more
    // The portable level's, for an area at least as wide as the picture,
    // where two neighbouring area columns show the same picture column or
    // neighbouring ones: the picture row with each index twice, so that
    // the two indices of two area columns are one 16-bit load, at
    // `pair_at` of each two area columns written; the colours of every
    // pair of indices, as that load reads them (the first pixel's colour
    // in the low half); and the palette they were made from.
    alignas(16) uint8_t doubled[2 * SCALE_PICTURE_W + 16];
    std::vector<uint16_t> pair_at;
    std::vector<uint64_t> pairs;
    uint32_t pairs_palette[256];
    // The picture columns that a frame has to go through: those of the
    // area columns written, [pic_from, pic_to), on whole 16-column blocks.
    int32_t pic_from, pic_to = SCALE_PICTURE_W;
};
// The prepared area (scale.cpp).
extern scale_area scale_now;

// The end of the run of area rows from y on that show the same picture row.
inline int32_t scale_run_end(const scale_area& a, int32_t y) {
    int32_t next = y + 1;
    while (next < a.area_h && a.rows[next] == a.rows[y]) ++next;
    return next;
}

inline uint32_t* scale_row(uint8_t* dst, int32_t pitch, int32_t y) {
    return reinterpret_cast<uint32_t*>(dst + static_cast<int64_t>(y) * pitch);
}

// Whether every area row starts on a 64-byte line.
inline bool scale_on_lines(const uint8_t* dst, int32_t pitch) {
    return reinterpret_cast<uintptr_t>(dst) % 64 == 0 && pitch % 64 == 0;
}

// n pixels to `to` (the surface): those before its first 64-byte line and
// after its last whole one with plain stores, `edge(x)`, and each whole
// line between, from pixel x on, with streaming stores, `line(x)`; the
// fence comes at the end of the frame. The one loop of every level's rows,
// the picture's and the store limit's.
template <class Edge, class Line>
[[gnu::always_inline]] inline void scale_by_lines(uint32_t* to, int32_t n, Edge edge, Line line) {
    int32_t x = 0;
    for (; x < n && (reinterpret_cast<uintptr_t>(to + x) & 63) != 0; ++x) edge(x);
    for (; x + 16 <= n; x += 16) line(x);
    for (; x < n; ++x) edge(x);
}

// The n picture indices at `src` into the portable level's doubled row.
inline void scale_double(scale_area& a, const uint8_t* src, int32_t n) {
    for (int32_t i = 0; i < n; ++i) a.doubled[2 * i] = a.doubled[2 * i + 1] = src[i];
}

// The portable level's area pixels from 2 * j on (j even) to the row's
// end into `out`: each 4 of them two pairs of colours, each through the
// 16-bit load of its two indices in the doubled row.
inline void scale_pairs_row(const scale_area& a, int32_t j, uint32_t* out) {
    const uint16_t* at = a.pair_at.data();
    for (const int32_t words = static_cast<int32_t>(a.pair_at.size()); j < words; j += 2) {
        uint16_t first, second;
        std::memcpy(&first, a.doubled + at[j], 2);
        std::memcpy(&second, a.doubled + at[j + 1], 2);
        const uint64_t px[2] = {a.pairs[first], a.pairs[second]};
        std::memcpy(out, px, sizeof px);
        out += 4;
    }
}

// The portable level's whole lines of one picture row (doubled) to N area
// rows from `to` on, or `n` where N is 0: each 16 area pixels made in
// registers, two lookups of pairs of colours for each 4, and put to every
// one of the rows with `line(to, px)`, 16 bytes of px at `to`.
template <int N, class Line>
[[gnu::always_inline]] inline void scale_portable_run(uint8_t* to, int32_t pitch, int32_t n,
                                                      int32_t whole, const scale_area& a,
                                                      Line line) {
    const uint16_t* at = a.pair_at.data();
    const uint64_t* pairs = a.pairs.data();
    const int32_t rows_here = N ? N : n;
    for (int32_t l = 0; l < whole; ++l) {
        // The 8 places of a line's 8 pairs in two loads, not eight.
        uint64_t where[2];
        std::memcpy(where, at + 8 * l, sizeof where);
        uint64_t px[8];
        for (int32_t k = 0; k < 8; ++k) {
            constexpr bool little = std::endian::native == std::endian::little;
            const int32_t shift = 16 * (little ? k % 4 : 3 - k % 4);
            uint16_t pair;
            std::memcpy(&pair, a.doubled + static_cast<uint16_t>(where[k / 4] >> shift),
                        sizeof pair);
            px[k] = pairs[pair];
        }
        uint8_t* row = to + 64 * l;
        for (int32_t r = 0; r < rows_here; ++r, row += pitch) {
            for (int32_t k = 0; k < 4; ++k) line(row + 16 * k, px + 2 * k);
        }
    }
}

// The portable level's write where every area row starts on a 64-byte
// line: each picture row doubled once, then its whole lines from the
// registers to every area row that shows it (scale_portable_run), `line`
// a streaming store where the processor has one; the columns past the
// last whole line made ready in the area's row buffer and put out with
// `rest(to, from, n)`.
template <class Line, class Rest>
[[gnu::always_inline]] inline void scale_portable_lines(uint8_t* dst, int32_t pitch,
                                                        const uint8_t* screen, Line line,
                                                        Rest rest) {
    scale_area& a = scale_now;
    const int32_t from = a.columns[0];
    const int32_t n = a.columns[a.area_w - 1] - from + 1;
    const int32_t whole = a.area_w / 16;
    for (int32_t y = 0; y < a.area_h;) {
        const int32_t next = scale_run_end(a, y);
        scale_double(a, screen + static_cast<size_t>(a.rows[y]) * SCALE_PICTURE_W + from, n);
        uint8_t* to = dst + static_cast<int64_t>(y) * pitch;
        // A picture row shows on one or two area rows at every size up to
        // twice the picture's height.
        if (next - y == 1) {
            scale_portable_run<1>(to, pitch, 1, whole, a, line);
        } else if (next - y == 2) {
            scale_portable_run<2>(to, pitch, 2, whole, a, line);
        } else {
            scale_portable_run<0>(to, pitch, next - y, whole, a, line);
        }
        if (16 * whole < a.area_w) {
            scale_pairs_row(a, 8 * whole, a.ready.data());
            for (int32_t r = y; r < next; ++r) {
                rest(scale_row(dst, pitch, r) + 16 * whole, a.ready.data(), a.area_w - 16 * whole);
            }
        }
        y = next;
    }
}

// x86 alone: scale_x86.cpp, scale_avx2.cpp, scale_avx512.cpp, which the
// build takes there and then defines TAV_SCALE_X86. The vector levels'
// tables for the prepared area's columns, and their write of it at `dst`
// (rows `pitch` apart) from the picture `screen`; called only at a level
// that cpu_best() allows.
void scale_prepare_avx2();
void scale_prepare_avx512();
void scale_write_avx2(uint8_t* dst, int32_t pitch, const uint8_t* screen);
void scale_write_avx512(uint8_t* dst, int32_t pitch, const uint8_t* screen);
// n pixels from `from` (cached) to `to` (the surface) in the portable
// level's streaming stores; the portable level's write on whole lines
// (scale_portable_lines) in them.
void scale_stream_row_x86(uint32_t* to, const uint32_t* from, int32_t n);
void scale_portable_lines_x86(uint8_t* dst, int32_t pitch, const uint8_t* screen);
// n pixels of one colour in the streaming stores of each level.
void scale_fill_row_x86(uint32_t* to, int32_t n, uint32_t colour);
void scale_fill_row_avx2(uint32_t* to, int32_t n, uint32_t colour);
void scale_fill_row_avx512(uint32_t* to, int32_t n, uint32_t colour);
// What the streaming stores need before the surface is handed on.
void scale_fence_x86();
