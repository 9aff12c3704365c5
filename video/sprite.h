// SPDX-License-Identifier: GPL-2.0-or-later
// The hpx_sprite image format and the blitters.
#pragma once

#include <cstdint>

#include "video/cpu.h"

// An image is a little-endian u16 width and u16 height followed by raw or
// run-length rows; it is handled as bytes, since archive entries are not
// aligned.
using hpx_sprite = uint8_t;

struct clip_window {
    int32_t top;
    int32_t bottom;
    int32_t left;
    int32_t right;
};

extern int32_t draw_x;
extern int32_t draw_y;
extern clip_window clip_rect;

inline uint16_t hpx_width(const hpx_sprite* s) {
    return static_cast<uint16_t>(s[0] | (s[1] << 8));
}
inline uint16_t hpx_height(const hpx_sprite* s) {
    return static_cast<uint16_t>(s[2] | (s[3] << 8));
}

// The blitters draw `src` at (draw_x, draw_y) into `dst`, whose width is
// its row length; the caller sets the position and clip_rect first.
// Raw 128-pixel-wide tiles, clipped at clip_rect's top and bottom; map_draw.
void blit_raw(const hpx_sprite* src, hpx_sprite* dst);
// Run-length tiles, clipped at clip_rect's top and bottom; map_draw.
void blit_rle_vclip(const hpx_sprite* src, hpx_sprite* dst);
// Run-length images, clipped on all four sides of clip_rect; the objects.
void blit_rle_clip(const hpx_sprite* src, hpx_sprite* dst);
// Run-length images, not clipped at all; the proportional font's glyphs.
void blit_rle(const hpx_sprite* src, hpx_sprite* dst);
// Decodes a run-length image into a raw one, transparent pixels as 0; the
// level loader, for the tiles it keeps raw.
void rle_to_raw(hpx_sprite* dst, const hpx_sprite* src);
// The run-length row after the one at `p`.
const uint8_t* skip_rle_row(const uint8_t* p);

// True when `size` bytes at `data` hold a sound run-length image: every row
// ends with its end-of-row pair inside the data and covers at most its
// width; with `full_rows`, every row covers exactly its width.
bool hpx_check(const uint8_t* data, uint32_t size, bool full_rows);
// The archive's image of that name if it passes hpx_check, else null. The
// check runs once per entry; later lookups reuse its verdict.
const hpx_sprite* hpx_find(const char* name);

// Makes the blitters' own form of an image that passed hpx_check
// (video/blit_form.h), so that they draw it from that instead of from its
// runs; hpx_find does so for every image it passes. The form suits the code
// level in use when it is made. False when there is no room left, and the
// image is drawn from its runs. The image must stay where it is until
// sprite_reset.
bool blit_prepare(const hpx_sprite* image);
// The bytes that the forms made since sprite_reset take.
uint32_t blit_form_bytes();

// The code level the blitters draw with (video/cpu.h). sprite_reset picks
// the best one the processor runs, or the one that the environment variable
// TAV_BLIT names ("portable", "avx2", "avx512") if the processor runs it.
cpu_level blit_level();
// Sets the level, at most cpu_best(); returns the level now in use. For the
// tests and the benchmarks.
cpu_level blit_set_level(cpu_level level);

// Also forgets every form, and picks the code level afresh.
void sprite_reset();
