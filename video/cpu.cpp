// SPDX-License-Identifier: GPL-2.0-or-later
// The processor's code levels. The loops that name instruction sets are in
// video/cpu_x86.cpp, or on other processor families the plain level alone
// in video/cpu_plain.cpp; the build takes one of the two, so that no file
// of the game tests the processor in the preprocessor.

#include "video/cpu.h"

const char* cpu_level_name(cpu_level level) {
    switch (level) {
    case CPU_PORTABLE: return "portable";
    case CPU_AVX2: return "avx2";
    case CPU_AVX512: return "avx512";
    case CPU_LEVELS: break;
    }
    return "?";
}

cpu_level cpu_best() {
    static const cpu_level best = cpu_probe();
    return best;
}
