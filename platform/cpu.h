// SPDX-License-Identifier: GPL-2.0-or-later
// The code levels of the hot loops that have faster forms on some
// processors than the portable one (the blitters and the present in
// video/cpu.h, the SDL back-end's scaled picture write), and the one
// question put to the processor about them. It lives at the bottom of the
// layers, beside the platform, so that the game and the back-ends take
// their level from the same answer: game code includes it through
// video/cpu.h, the only platform header besides platform/platform.h that
// it may include.
#pragma once

#include <cstdint>

// The levels, portable first; a level runs only where the processor has
// every instruction that any loop of that level uses.
enum cpu_level : uint8_t {
    CPU_PORTABLE = 0,  // plain C++, correct everywhere
    CPU_AVX2,          // x86-64 with AVX2: 32-byte moves, byte blends, 32-bit permutes
    CPU_AVX512,        // x86-64 with AVX-512 F, BW, VL and VBMI: masked byte
                       // stores, 64-byte moves, byte permutes over two registers
    CPU_LEVELS
};

// The highest level this processor runs; asked once, then remembered.
cpu_level cpu_best();
// "portable", "avx2" or "avx512": the names that TAV_BLIT and
// TAV_PICTURE_WRITE take and the benchmarks print.
const char* cpu_level_name(cpu_level level);
// The level `name` names, or CPU_LEVELS for a name that is none.
cpu_level cpu_level_named(const char* name);
