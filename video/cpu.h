// SPDX-License-Identifier: GPL-2.0-or-later
// The vector forms of the blitters' loops and of the present's row copies,
// at the code levels of platform/cpu.h. Only video/cpu_x86.cpp names
// instruction sets; the build takes it on x86 and video/cpu_plain.cpp
// (which gives none of them, as cpu_best() there never allows one)
// elsewhere, so that no file of the game tests the processor in the
// preprocessor. Each is called only at a level that cpu_best() allows.
#pragma once

#include <cstdint>

#include "platform/cpu.h"

struct blit_form;
struct blit_span;
// The loops of the vector levels (video/blit_form.h says what they
// draw).
void blit_form_draw_avx2(const blit_span& span);
void blit_form_draw_avx512(const blit_span& span);
// The same from the form's chunk rows, which it must have.
void blit_chunks_draw_avx2(const blit_span& span);
void blit_chunks_draw_avx512(const blit_span& span);
// blit_raw's rows of a 128-pixel-wide tile: `rows` rows of 128 bytes from
// `s` (one after another) to `d` (rows `pitch` apart).
void blit_tile_rows_avx2(uint8_t* d, const uint8_t* s, uint32_t rows, int64_t pitch);
void blit_tile_rows_avx512(uint8_t* d, const uint8_t* s, uint32_t rows, int64_t pitch);
// v_present's rows: `rows` rows of 640 bytes from `s` (one after another)
// to `d` (rows `pitch` apart).
void blit_present_rows_avx2(uint8_t* d, const uint8_t* s, uint32_t rows, int64_t pitch);
void blit_present_rows_avx512(uint8_t* d, const uint8_t* s, uint32_t rows, int64_t pitch);
