// SPDX-License-Identifier: GPL-2.0-or-later
// What the scaled write's files tell each other: the area that
// scale_prepare worked out (scale.cpp), which every level writes from, and
// the calls of the x86 levels.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/cpu.h"

constexpr int32_t SCALE_PICTURE_W = 800;
constexpr int32_t SCALE_PICTURE_H = 600;

struct scale_area {
    uint32_t palette[256];           // in the surface's pixel format
    int32_t area_w, area_h;          // the columns written from the window's first on, the rows
    std::vector<uint16_t> columns;   // picture column of each area column written
    std::vector<uint16_t> rows;      // picture row of each area row
    std::vector<uint32_t> ready;     // one area row, padded to whole 64-pixel groups and 8 more
    // The portable level's: how many area columns each picture column from
    // columns[0] to columns[area_w - 1] shows (0 where the area is narrower
    // than the picture), and the most that any shows.
    std::vector<uint8_t> repeats;
    int32_t most_repeats = 0;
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
// level's streaming stores.
void scale_stream_row_x86(uint32_t* to, const uint32_t* from, int32_t n);
// n pixels of one colour in the streaming stores of each level.
void scale_fill_row_x86(uint32_t* to, int32_t n, uint32_t colour);
void scale_fill_row_avx2(uint32_t* to, int32_t n, uint32_t colour);
void scale_fill_row_avx512(uint32_t* to, int32_t n, uint32_t colour);
// What the streaming stores need before the surface is handed on.
void scale_fence_x86();
