// SPDX-License-Identifier: GPL-2.0-or-later
// What the game does for bench/cpu_xvfb, which measures its picture write
// while it plays: the write replaced by another way (TAV_PICTURE_WRITE),
// several ways taken by the frames in turn, and the write's time
// (TAV_PICTURE_TIME). The picture path (picture.cpp) asks for none of it
// unless one of the two variables is set.
#pragma once

#include <cstdint>

#include "platform/sdl/scale.h"

// Called by the picture path when it takes the window surface: reads the
// two variables; true when either asks for something, and the path then
// prepares and writes through the two calls below instead of scale.h's.
bool sdl_bench_start();
// scale_prepare for the way of this frame.
void sdl_bench_prepare(const uint32_t* palette, int32_t out_w, int32_t out_h);
// scale_picture, or what this frame's way writes instead, timed when asked.
scale_span sdl_bench_write(uint8_t* dst, int32_t dst_pitch, const uint8_t* screen);
