// The blitters' own form of a checked run-length image, made once when the
// image is first looked up.
//
// Transparency is all an image's runs tell the blitters beyond its pixels:
// literal and fill runs that touch make one opaque segment, and skips only
// separate segments. So each row becomes a list of segments (its first
// column, its length and where its pixels lie), every fill spelled out in
// its pixels. Drawing is then one copy per segment, clipped by two
// comparisons, and a row cut off at the top costs nothing, since every row
// is found through its table.
//
// Layout, from the form's first byte (4-byte aligned):
//   blit_form header;
//   uint32_t rows[height + 1];   row r's segments are [rows[r], rows[r + 1])
//   blit_segment segments[];
//   uint8_t pixels[];
//   BLIT_FORM_PAD bytes of 0, so that a 64-byte load from any pixel stays
//   in memory of the form's own;
// or, where the form holds chunk rows instead (below), the header and
// those rows, then BLIT_FORM_PAD bytes of 0.
#pragma once

#include <cstdint>

constexpr uint32_t BLIT_FORM_PAD = 64;

struct blit_form {
    uint16_t width;
    uint16_t height;
    uint32_t pixels;  // offset of the pixel block from the form's start
    // Where the processor stores bytes under a mask, the image is also kept
    // as rows of chunks of chunk_w (16, 32 or 64) columns, chunk_count to a
    // row: each chunk its chunk_w pixels (transparent ones as 0), the row's
    // masks after its pixels, one bit per column, set where it is opaque.
    // Drawn with one masked store per chunk, whatever its runs. Such a form
    // has neither segments nor their pixels (`pixels` is 0); offset 0: the
    // form is the segments (the chunk rows would take too much room).
    uint32_t chunks;
    uint16_t chunk_w;
    uint16_t chunk_count;
};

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

// The segment loop, with the copy of the level that instantiates it: each
// segment cut to [left, right) and copied whole, nothing else written.
template <class Copy>
[[gnu::always_inline]] inline void blit_form_loop(const blit_span& j, Copy copy) {
    const uint32_t* rows = blit_form_rows(j.form);
    const blit_segment* segs = blit_form_segments(j.form);
    const uint8_t* pixels = blit_form_pixels(j.form);
    // Locals all: the byte stores may alias anything in memory, the job
    // and the form included, and would have them read again and again.
    uint8_t* d = j.dst;
    const int64_t pitch = j.pitch;
    const int32_t left = j.left, right = j.right;
    const uint32_t end_row = j.first + j.rows;
    for (uint32_t r = j.first; r < end_row; ++r) {
        const blit_segment* s = segs + rows[r];
        const blit_segment* end = segs + rows[r + 1];
        for (; s < end; ++s) {
            const int32_t x0 = s->x > left ? s->x : left;
            const int32_t e = s->x + s->n;
            const int32_t x1 = e < right ? e : right;
            if (x0 < x1) {
                copy(d + (x0 - left), pixels + s->pixel + (x0 - s->x), static_cast<uint32_t>(x1 - x0));
            }
        }
        d += pitch;
    }
}
