// SPDX-License-Identifier: GPL-2.0-or-later
// The blitters' vector forms on a processor family that has none (the
// browser's WebAssembly, for one): cpu_best() there gives the portable
// level alone. The build takes this file where it does not take
// video/cpu_x86.cpp.

#include "video/cpu.h"

// Never called: cpu_best() allows none of them on these processors.
void blit_form_draw_avx2(const blit_span&) {}
void blit_form_draw_avx512(const blit_span&) {}
void blit_chunks_draw_avx2(const blit_span&) {}
void blit_chunks_draw_avx512(const blit_span&) {}
void blit_tile_rows_avx2(uint8_t*, const uint8_t*, uint32_t, int64_t) {}
void blit_tile_rows_avx512(uint8_t*, const uint8_t*, uint32_t, int64_t) {}
void blit_present_rows_avx2(uint8_t*, const uint8_t*, uint32_t, int64_t) {}
void blit_present_rows_avx512(uint8_t*, const uint8_t*, uint32_t, int64_t) {}
