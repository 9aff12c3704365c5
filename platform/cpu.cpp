// SPDX-License-Identifier: GPL-2.0-or-later
// The processor's code levels. The question is put through the compiler's
// own test of the processor's features, which exists for x86 alone; every
// other processor family (the browser's WebAssembly, for one) runs the
// portable level.

#include "platform/cpu.h"

#include <cstring>

namespace {

cpu_level probe() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    // One AVX-512 level for all its loops: every processor with VBMI has
    // the other three, and those without it (the first AVX-512 server
    // parts) run the AVX2 level.
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi")) {
        return CPU_AVX512;
    }
    if (__builtin_cpu_supports("avx2")) return CPU_AVX2;
#endif
    return CPU_PORTABLE;
}

}  // namespace

cpu_level cpu_best() {
    static const cpu_level best = probe();
    return best;
}

const char* cpu_level_name(cpu_level level) {
    switch (level) {
    case CPU_PORTABLE: return "portable";
    case CPU_AVX2: return "avx2";
    case CPU_AVX512: return "avx512";
    case CPU_LEVELS: break;
    }
    return "?";
}

cpu_level cpu_level_named(const char* name) {
    for (uint8_t l = 0; l < CPU_LEVELS; ++l) {
        const auto level = static_cast<cpu_level>(l);
        if (std::strcmp(name, cpu_level_name(level)) == 0) return level;
    }
    return CPU_LEVELS;
}
