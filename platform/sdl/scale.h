// SPDX-License-Identifier: GPL-2.0-or-later
// The picture's scaled write into a 32-bit surface: each pixel of the
// area through its picture pixel (nearest neighbour) and the palette.
#pragma once

#include <cstdint>

// Called by the picture path whenever the window's surface, its size or the
// palette changed: `palette` is the 256 colours already in the surface's
// pixel format; the picture (800 x 600) is to fill an area of
// out_w x out_h pixels. `write` is null for the picture at the best level
// the processor has, or names what to write instead, for measuring and
// testing: a level ("avx512", "avx2", "plain"; never one above the
// processor's), "store-limit" (a constant over the same area in the widest
// streaming stores), "store-limit-avx2" or "store-limit-plain" (the same
// in that level's 32- or 16-byte stores) or "none".
void scale_prepare(const uint32_t* palette, int32_t out_w, int32_t out_h, const char* write);
// The area columns [x, x + w) that a frame wrote, over all its rows.
struct scale_span {
    int32_t x, w;
};
// Called by the picture path once a frame: writes the out_w x out_h area
// whose top-left pixel is at `dst` (rows `dst_pitch` bytes apart) from the
// 800 x 600 palette indices at `screen` (pitch 800), nearest neighbour;
// ends with whatever fence its stores need. The picture is written whole
// the first two frames after a prepare; after that, only the area columns
// of picture columns that have changed since the second are written, the
// rest of the area already showing them: the span says which (w 0: none).
scale_span scale_picture(uint8_t* dst, int32_t dst_pitch, const uint8_t* screen);
// What the prepared area's write is: its level ("avx512", "avx2" or
// "plain"), or the store limit asked for ("store-limit-avx2" where it was
// written in narrower stores than the processor's widest), or "none".
const char* scale_write_name();
