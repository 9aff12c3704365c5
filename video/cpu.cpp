// The processor's code levels, and the one file that names instruction sets.
//
// The vector forms of the blitters' segment copy are built here as functions
// of their own instruction set (a target attribute), inside a build for the
// plain processor, and only called once cpu_best() has seen the processor
// run them. That keeps every other file free of instruction sets. On a
// processor family without them (the browser's WebAssembly, for one) the
// file offers the plain level alone; that choice is the one preprocessor
// test of the game, made here so that no other file needs one.

#include "video/cpu.h"

#include <cstring>

#include "video/blit_form.h"

const char* cpu_level_name(cpu_level level) {
    switch (level) {
    case CPU_PORTABLE: return "portable";
    case CPU_AVX2: return "avx2";
    case CPU_AVX512: return "avx512";
    case CPU_LEVELS: break;
    }
    return "?";
}

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

namespace {

#define TAV_AVX2 __attribute__((target("avx2")))
#define TAV_AVX512 __attribute__((target("avx2,avx512f,avx512bw,avx512vl")))

// 32 bytes as one move: the compiler's own copy may split it in two.
template <uint32_t N>
[[gnu::always_inline]] TAV_AVX2 inline void move_avx2(uint8_t* d, const uint8_t* s) {
    if constexpr (N == 32) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)));
    } else {
        std::memcpy(d, s, N);
    }
}

// n of 1 or more: whole 32-byte moves, the last one ending at the segment's
// end (it may overlap the one before); short ones as two overlapping moves.
[[gnu::always_inline]] TAV_AVX2 inline void copy_avx2(uint8_t* d, const uint8_t* s, uint32_t n) {
    if (n >= 32) {
        for (uint32_t i = 0; i + 32 < n; i += 32) move_avx2<32>(d + i, s + i);
        move_avx2<32>(d + n - 32, s + n - 32);
        return;
    }
    if (n >= 16) {
        move_avx2<16>(d, s);
        move_avx2<16>(d + n - 16, s + n - 16);
        return;
    }
    if (n >= 8) {
        move_avx2<8>(d, s);
        move_avx2<8>(d + n - 8, s + n - 8);
        return;
    }
    if (n >= 4) {
        move_avx2<4>(d, s);
        move_avx2<4>(d + n - 4, s + n - 4);
        return;
    }
    d[0] = s[0];
    d[n >> 1] = s[n >> 1];
    d[n - 1] = s[n - 1];
}

// Like the 32-byte form, with 64-byte moves for the long ones; short ones
// (1 to 32 bytes) are one store under a byte mask, so that no byte past
// the segment is written. The load may read past the segment, never past
// the form's padding: a masked load whose masked-off bytes fall on a page
// never touched costs a microcode assist every time.
template <uint32_t N>
[[gnu::always_inline]] TAV_AVX512 inline void move_avx512(uint8_t* d, const uint8_t* s) {
    if constexpr (N == 64) {
        _mm512_storeu_si512(d, _mm512_loadu_si512(s));
    } else {
        static_assert(N == 32);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)));
    }
}

[[gnu::always_inline]] TAV_AVX512 inline void copy_avx512(uint8_t* d, const uint8_t* s,
                                                          uint32_t n) {
    if (n <= 32) {
        const __mmask32 k = ~0u >> (32 - n);
        _mm256_mask_storeu_epi8(d, k, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)));
        return;
    }
    if (n <= 64) {
        move_avx512<32>(d, s);
        move_avx512<32>(d + n - 32, s + n - 32);
        return;
    }
    for (uint32_t i = 0; i + 64 < n; i += 64) move_avx512<64>(d + i, s + i);
    move_avx512<64>(d + n - 64, s + n - 64);
}

cpu_level probe() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl")) {
        return CPU_AVX512;
    }
    if (__builtin_cpu_supports("avx2")) return CPU_AVX2;
    return CPU_PORTABLE;
}

}  // namespace

TAV_AVX2 void blit_form_draw_avx2(const blit_span& span) {
    blit_form_loop(span, [](uint8_t* d, const uint8_t* s, uint32_t n)
                             TAV_AVX2 { copy_avx2(d, s, n); });
}

TAV_AVX512 void blit_form_draw_avx512(const blit_span& span) {
    blit_form_loop(span, [](uint8_t* d, const uint8_t* s, uint32_t n)
                             TAV_AVX512 { copy_avx512(d, s, n); });
}

TAV_AVX2 void blit_tile_rows_avx2(uint8_t* d, const uint8_t* s, uint32_t rows, int64_t pitch) {
    for (uint32_t i = 0; i < rows; ++i, s += 128, d += pitch) {
        move_avx2<32>(d, s);
        move_avx2<32>(d + 32, s + 32);
        move_avx2<32>(d + 64, s + 64);
        move_avx2<32>(d + 96, s + 96);
    }
}

TAV_AVX512 void blit_tile_rows_avx512(uint8_t* d, const uint8_t* s, uint32_t rows,
                                      int64_t pitch) {
    for (uint32_t i = 0; i < rows; ++i, s += 128, d += pitch) {
        _mm512_storeu_si512(d, _mm512_loadu_si512(s));
        _mm512_storeu_si512(d + 64, _mm512_loadu_si512(s + 64));
    }
}

#else  // no vector levels on this processor family

namespace {
cpu_level probe() { return CPU_PORTABLE; }
}  // namespace

// Never called: cpu_best() gives the plain level alone.
void blit_form_draw_avx2(const blit_span&) {}
void blit_form_draw_avx512(const blit_span&) {}
void blit_tile_rows_avx2(uint8_t*, const uint8_t*, uint32_t, int64_t) {}
void blit_tile_rows_avx512(uint8_t*, const uint8_t*, uint32_t, int64_t) {}

#endif

cpu_level cpu_best() {
    static const cpu_level best = probe();
    return best;
}
