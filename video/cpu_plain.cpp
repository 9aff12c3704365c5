// SPDX-License-Identifier: GPL-2.0-or-later
// The blitters' code levels on a processor family without vector forms of
// them (the browser's WebAssembly, for one): the plain level alone. The
// build takes this file where it does not take video/cpu_x86.cpp.

#include "video/cpu.h"

cpu_level cpu_probe() { return CPU_PORTABLE; }

// Never called: cpu_best() gives the plain level alone.
void blit_form_draw_avx2(const blit_span&) {}
void blit_form_draw_avx512(const blit_span&) {}
void blit_chunks_draw_avx2(const blit_span&) {}
void blit_chunks_draw_avx512(const blit_span&) {}
void blit_tile_rows_avx2(uint8_t*, const uint8_t*, uint32_t, int64_t) {}
void blit_tile_rows_avx512(uint8_t*, const uint8_t*, uint32_t, int64_t) {}
void blit_present_rows_avx2(uint8_t*, const uint8_t*, uint32_t, int64_t) {}
void blit_present_rows_avx512(uint8_t*, const uint8_t*, uint32_t, int64_t) {}
