// SPDX-License-Identifier: GPL-2.0-or-later
// What the processor can run, for the code that has a faster form on some
// processors than the plain one (the blitters' segment copies).
//
// Everything that names an instruction set lives in video/cpu_x86.cpp; on
// a processor family without such forms the build takes
// video/cpu_plain.cpp, which offers the plain level alone.
#pragma once

#include <cstdint>

// The code levels, plain first; a level runs only where the processor has
// every instruction it uses.
enum cpu_level : uint8_t {
    CPU_PORTABLE = 0,  // plain C++, correct everywhere
    CPU_AVX2,          // 32-byte moves and byte blends (x86-64 with AVX2)
    CPU_AVX512,        // masked byte stores (x86-64 with AVX-512BW)
    CPU_LEVELS
};

// The highest level this processor runs; asked once, then remembered.
cpu_level cpu_best();
// Called by cpu_best: asks the processor (video/cpu_x86.cpp), or gives the
// plain level where the build has no vector forms (video/cpu_plain.cpp).
cpu_level cpu_probe();
// "portable", "avx2" or "avx512": the names TAV_BLIT takes and the
// benchmarks print.
const char* cpu_level_name(cpu_level level);

struct blit_form;
struct blit_span;
// The loops of the vector levels (video/blit_form.h says what they
// draw); only called at a level that cpu_best() allows.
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
