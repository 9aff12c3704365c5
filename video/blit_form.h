// SPDX-License-Identifier: GPL-2.0-or-later
// The blitters' own forms of a checked run-length image, made once when the
// image is first looked up. Transparency is all that an image's runs tell
// the blitters beyond its pixels, so either form spells out every fill and
// keeps only where the opaque pixels lie; a row cut off at the top costs
// nothing, since every row is found at once. Which forms an image gets is
// chosen when it is made, by the code level then in use (video/cpu.h): one
// of the two, or at AVX-512, for an image wider than one chunk, both in one
// form (segments, then the chunk rows), drawn from its segments when
// nothing is cut at the sides and from its chunk rows when something is.
//
// Segments. Literal and fill runs that touch make one opaque segment, and
// skips only separate segments: each row is a list of segments (its first
// column, its length and where its pixels lie), drawn one copy each; cut
// at a side, only the segments astride an edge are cut. Layout, from the
// form's first byte (8-byte aligned):
//   blit_form header;
//   uint32_t rows[height + 1];   row r's segments are [rows[r], rows[r + 1])
//   blit_segment segments[];
//   uint8_t pixels[];
//   BLIT_FORM_PAD bytes of 0, so that a 64-byte load from any pixel stays
//   in memory of the form's own.
//
// Chunk rows, at the vector levels, for an image where they take at most
// three times its own bytes and few of them are empty: each row is
// chunk_count chunks of chunk_w (8, 16, 32 or 64) columns, each chunk its
// pixels (transparent ones as 0), then the row's masks, one bit per column,
// set where it is opaque. A chunk is drawn whatever its runs, with one store
// under its mask (AVX-512) or one blend of the destination under it (AVX2).
// Layout: the header, the rows (blit_chunk_stride bytes each), then
// BLIT_FORM_PAD bytes of 0; with segments too, the rows follow the
// segments' padding instead of the header.
#pragma once

#include <cstdint>

constexpr uint32_t BLIT_FORM_PAD = 64;

struct blit_form {
    uint16_t width;
    uint16_t height;
    uint32_t pixels;  // segments: offset of the pixel block from the form's start; else 0
    uint32_t chunks;  // chunk rows: their offset from the form's start; else 0
    uint8_t chunk_w;
    uint8_t longest;  // segments: the longest segment's pixels, at most 255 (0: none)
    uint16_t chunk_count;
};
static_assert(sizeof(blit_form) == 16);

// The bytes of one row of chunks.
inline uint32_t blit_chunk_stride(const blit_form* f) {
    return static_cast<uint32_t>(f->chunk_count) * (f->chunk_w + f->chunk_w / 8u);
}

struct blit_segment {
    uint16_t x;       // first column in the image
    uint16_t n;       // pixels, at least 1
    uint32_t pixel;   // offset of its first pixel in the pixel block
};
static_assert(sizeof(blit_segment) == 8);

inline const uint32_t* blit_form_rows(const blit_form* f) {
    return reinterpret_cast<const uint32_t*>(f + 1);
}
inline const blit_segment* blit_form_segments(const blit_form* f) {
    return reinterpret_cast<const blit_segment*>(blit_form_rows(f) + f->height + 1);
}
inline const uint8_t* blit_form_pixels(const blit_form* f) {
    return reinterpret_cast<const uint8_t*>(f) + f->pixels;
}

// One drawing job: `rows` rows from image row `first`, image column `left`
// of the first landing at `dst` (rows `pitch` apart); only image columns in
// [left, right) are written. The caller has cut the rows and checked that
// the columns [left, right) of every drawn row lie in the destination.
struct blit_span {
    const blit_form* form;
    uint32_t first;
    uint32_t rows;
    uint8_t* dst;
    int64_t pitch;
    int32_t left;
    int32_t right;
    int64_t column;  // the destination column of image column `left`
};

// The segment loop over rows, for images cut at the left (LEFT), at the
// right (RIGHT), at both or at neither: a row's segments lie left to
// right, so those wholly left of the window come first, then at most one
// across its left edge, the whole ones, and at most one across its right
// edge. Each case has a loop that tests nothing for a side not cut: a cut
// worked out for every segment costs more than the copies of a small
// image, and a sprite at the screen's edge is cut at one side only.
template <bool LEFT, bool RIGHT, class Copy>
[[gnu::always_inline]] inline void blit_form_rows_cut(const blit_span& j, Copy copy) {
    const uint32_t* rows = blit_form_rows(j.form);
    const blit_segment* segs = blit_form_segments(j.form);
    const uint8_t* pixels = blit_form_pixels(j.form);
    // Locals all: the byte stores may alias anything in memory, the job
    // and the form included, and would have them read again and again.
    uint8_t* d = j.dst;
    const int64_t pitch = j.pitch;
    const int32_t left = LEFT ? j.left : 0, right = j.right;
    const uint32_t end_row = j.first + j.rows;
    for (uint32_t r = j.first; r < end_row; ++r) {
        const blit_segment* s = segs + rows[r];
        const blit_segment* end = segs + rows[r + 1];
        if constexpr (LEFT) {
            while (s < end && s->x + s->n <= left) ++s;
            if (s < end && s->x < left) {
                const int32_t e = s->x + s->n;
                const int32_t x1 = RIGHT && e > right ? right : e;
                copy(d, pixels + s->pixel + (left - s->x), static_cast<uint32_t>(x1 - left));
                ++s;
            }
        }
        if constexpr (RIGHT) {
            for (; s < end && s->x + s->n <= right; ++s) {
                copy(d + (s->x - left), pixels + s->pixel, s->n);
            }
            if (s < end && s->x < right) {
                copy(d + (s->x - left), pixels + s->pixel, static_cast<uint32_t>(right - s->x));
            }
        } else {
            for (; s < end; ++s) copy(d + (s->x - left), pixels + s->pixel, s->n);
        }
        d += pitch;
    }
}

// The segment loop, with the copy of the level that instantiates it: each
// segment cut to [left, right) and copied whole, nothing else written. An
// image not cut at the sides (the common case) copies its segments as
// they are.
template <class Copy>
[[gnu::always_inline]] inline void blit_form_loop(const blit_span& j, Copy copy) {
    const bool cut_left = j.left != 0, cut_right = j.right != j.form->width;
    if (!cut_left && !cut_right) {
        blit_form_rows_cut<false, false>(j, copy);
    } else if (!cut_right) {
        blit_form_rows_cut<true, false>(j, copy);
    } else if (!cut_left) {
        blit_form_rows_cut<false, true>(j, copy);
    } else {
        blit_form_rows_cut<true, true>(j, copy);
    }
}
