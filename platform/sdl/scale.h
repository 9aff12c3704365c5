// SPDX-License-Identifier: GPL-2.0-or-later
// The picture's scaled write into a 32-bit surface: each pixel of the
// area through its picture pixel (nearest neighbour) and the palette.
#pragma once

#include <cstdint>

#include "platform/cpu.h"

// Called by the picture path whenever the window's surface, its size or the
// palette changed: `palette` is the 256 colours already in the surface's
// pixel format; the picture (800 x 600) is to fill an area of
// out_w x out_h pixels, written at the code level `highest` or below it:
// never above what the processor runs, and portable for an area narrower
// than the picture.
void scale_prepare(const uint32_t* palette, int32_t out_w, int32_t out_h, cpu_level highest);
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
// The next frame is written whole, as after a prepare, the level's tables
// kept as they are (for the benchmark's runs of frames, platform/sdl/write_bench.h).
void scale_write_whole_next();
// The level that the prepared area is written at.
cpu_level scale_level();
// The store limit, the yardstick that the write is measured against
// (platform/sdl/write_bench.h): `colour` over the w x h area at `dst`
// (rows `pitch` bytes apart) in the streaming stores of `level` (never
// above what the processor runs), and the fence.
void scale_fill(uint8_t* dst, int32_t pitch, int32_t w, int32_t h, uint32_t colour,
                cpu_level level);
