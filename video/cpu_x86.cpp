// SPDX-License-Identifier: GPL-2.0-or-later
// The vector levels of the blitters and of the present's row copies on x86
// processors: functions built for their own instruction set (a target
// attribute) inside a build for the portable processor, and only called
// at a level that cpu_best() (platform/cpu.h) allows. The build takes this
// file on x86 and video/cpu_plain.cpp on every other processor family.

#include <immintrin.h>

#include <cstring>

#include "video/blit_form.h"
#include "video/cpu.h"
#include "video/run_copy.h"

namespace {

#define TAV_AVX2 __attribute__((target("avx2")))
#define TAV_AVX512 __attribute__((target("avx2,avx512f,avx512bw,avx512vl")))

// 32 bytes as one move: the compiler's own copy may split it in two.
template <uint32_t N>
[[gnu::always_inline]] TAV_AVX2 inline void move_avx2(uint8_t* d, const uint8_t* s) {
    if constexpr (N == 32) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)));
    } else if constexpr (N == 64) {
        move_avx2<32>(d, s);
        move_avx2<32>(d + 32, s + 32);
    } else {
        std::memcpy(d, s, N);
    }
}

// The AVX2 level's moves for blit_copy_run_by (video/run_copy.h), the
// portable level's copy over other moves. That copy is built for the
// portable processor, which may not take these inline, so the functions
// that copy with them are flattened: the copy and its moves are inlined
// into each of them, as the level's own copy was. (Forced inline on the
// copy itself, the portable level's callers of it came out slower: 13 %
// on the bonus cut at the right.)
struct avx2_moves {
    template <uint32_t N>
    TAV_AVX2 static inline void move(uint8_t* d, const uint8_t* s) {
        move_avx2<N>(d, s);
    }
};

[[gnu::always_inline]] TAV_AVX2 inline void copy_avx2(uint8_t* d, const uint8_t* s, uint32_t n) {
    blit_copy_run_by<avx2_moves>(d, s, n);
}

// Like the 32-byte form, with 64-byte moves for the ones beyond 128 bytes
// (up to there, four 32-byte moves are faster than two of 64 bytes, which
// cross a cache line nearly always); short ones (1 to 32 bytes) are one
// store under a byte mask, so that no byte past the segment is written.
// The load may read past the segment, never past the form's padding: a
// masked load whose masked-off bytes fall on a page never touched costs a
// microcode assist every time.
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
    if (n <= 128) {
        copy_avx2(d, s, n);
        return;
    }
    for (uint32_t i = 0; i + 64 < n; i += 64) move_avx512<64>(d + i, s + i);
    move_avx512<64>(d + n - 64, s + n - 64);
}

// The columns [lo, hi) of a chunk of CW as mask bits, 0 <= lo < hi <= CW.
[[gnu::always_inline]] inline uint64_t column_bits(int64_t lo, int64_t hi) {
    const uint64_t upto = hi >= 64 ? ~0ull : (1ull << hi) - 1;
    return upto & ~((1ull << lo) - 1);
}

template <uint32_t CW>
[[gnu::always_inline]] TAV_AVX512 inline void chunk_store(uint8_t* d, const uint8_t* p,
                                                          uint64_t k) {
    if constexpr (CW == 64) {
        _mm512_mask_storeu_epi8(d, k, _mm512_loadu_si512(p));
    } else if constexpr (CW == 32) {
        _mm256_mask_storeu_epi8(d, static_cast<__mmask32>(k),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
    } else if constexpr (CW == 16) {
        _mm_mask_storeu_epi8(d, static_cast<__mmask16>(k),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    } else {
        // 16 bytes loaded for 8: the form's padding covers the last row's.
        _mm_mask_storeu_epi8(d, static_cast<__mmask16>(k & 0xFF),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    }
}

template <uint32_t CW>
[[gnu::always_inline]] inline uint64_t chunk_mask(const uint8_t* m) {
    if constexpr (CW == 64) {
        uint64_t k;
        std::memcpy(&k, m, 8);
        return k;
    } else if constexpr (CW == 32) {
        uint32_t k;
        std::memcpy(&k, m, 4);
        return k;
    } else if constexpr (CW == 16) {
        uint16_t k;
        std::memcpy(&k, m, 2);
        return k;
    } else {
        return *m;
    }
}

// What both levels' chunk drawers take from a span: the rows drawn, and
// the window of columns [left, right) as the chunks `first` to `last`.
struct chunk_rows {
    const uint8_t* row;  // the first row drawn: its chunks, then their masks
    uint32_t count;      // chunks a row
    int64_t stride;      // from one row to the next
    int64_t left, right, first, last;
    // Image column 0 of the first row, as an address: it may lie outside
    // the destination, where only masked-off bytes go.
    uintptr_t column0;
    int64_t pitch;
    uint32_t rows;
};

template <uint32_t CW>
[[gnu::always_inline]] inline chunk_rows chunk_rows_of(const blit_span& j) {
    const blit_form* f = j.form;
    const int64_t stride = blit_chunk_stride(f);
    const int64_t left = j.left, right = j.right;
    return chunk_rows{reinterpret_cast<const uint8_t*>(f) + f->chunks +
                          static_cast<int64_t>(j.first) * stride,
                      f->chunk_count,
                      stride,
                      left,
                      right,
                      left / CW,
                      (right - 1) / CW,
                      reinterpret_cast<uintptr_t>(j.dst) - static_cast<uintptr_t>(left),
                      j.pitch,
                      j.rows};
}

// Chunk `first` of each row, under its row's mask and the window: images
// one chunk wide (every small one) are drawn this way, without any
// planning. `put(d, pixels, mask)` writes one chunk, as the level does.
template <uint32_t CW, class Put>
[[gnu::always_inline]] inline void draw_one_chunk(const chunk_rows& c, Put put) {
    const uint64_t window = column_bits(c.left - c.first * CW, c.right - c.first * CW);
    const uint8_t* p = c.row + c.first * CW;
    const uint8_t* m = c.row + c.count * CW + c.first * (CW / 8);
    uintptr_t d = c.column0 + static_cast<uintptr_t>(c.first * CW);
    for (uint32_t r = 0; r < c.rows; ++r) {
        put(reinterpret_cast<uint8_t*>(d), p, chunk_mask<CW>(m) & window);
        p += c.stride;
        m += c.stride;
        d += static_cast<uintptr_t>(c.pitch);
    }
}

// Every chunk of the window in each row, under its row's mask and the
// window's: `put(d, pixels, mask, chunk)` writes chunk `chunk` at `d`.
template <uint32_t CW, class Put>
[[gnu::always_inline]] inline void draw_each_chunk(const chunk_rows& c, Put put) {
    const uint64_t window_first = column_bits(c.left - c.first * CW, CW);
    const uint64_t window_last = column_bits(0, c.right - c.last * CW);
    const uint8_t* row = c.row;
    for (uint32_t r = 0; r < c.rows; ++r) {
        const uint8_t* m = row + c.count * CW;
        const uintptr_t d = c.column0 + static_cast<uintptr_t>(static_cast<int64_t>(r) * c.pitch);
        for (int64_t k = c.first; k <= c.last; ++k) {
            uint64_t mask = chunk_mask<CW>(m + k * (CW / 8));
            if (k == c.first) mask &= window_first;
            if (k == c.last) mask &= window_last;
            put(d + static_cast<uintptr_t>(k * CW), row + k * CW, mask, k);
        }
        row += c.stride;
    }
}

// The chunks that hold columns [left, right), each under its row's mask
// and the window's. Masked-off bytes are neither read nor written, even
// where they would lie outside the destination.
template <uint32_t CW>
[[gnu::always_inline]] TAV_AVX512 inline void draw_chunks(const blit_span& j) {
    const chunk_rows c = chunk_rows_of<CW>(j);
    if (c.first == c.last) {
        draw_one_chunk<CW>(c, [](uint8_t* d, const uint8_t* p, uint64_t k)
                                  TAV_AVX512 { chunk_store<CW>(d, p, k); });
        return;
    }
    draw_each_chunk<CW>(c, [](uintptr_t d, const uint8_t* p, uint64_t k, int64_t) TAV_AVX512 {
        chunk_store<CW>(reinterpret_cast<uint8_t*>(d), p, k);
    });
}

// AVX2 has no byte stores under a mask: a chunk is read from the
// destination, blended with its pixels under the mask and written back
// whole, where its columns lie inside the destination's row; elsewhere (an
// image cut at the destination's side) byte by byte.
template <uint32_t CW>
[[gnu::always_inline]] TAV_AVX2 inline void chunk_blend(uint8_t* d, const uint8_t* p, uint64_t k) {
    // The mask bits as bytes: byte i gets bit i % 8 of mask byte i / 8.
    const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,
                                            2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
    const __m256i bit = _mm256_set1_epi64x(static_cast<int64_t>(0x8040201008040201ull));
    if constexpr (CW == 64) {
        chunk_blend<32>(d, p, k & 0xFFFFFFFFu);
        chunk_blend<32>(d + 32, p + 32, k >> 32);
    } else if constexpr (CW == 32) {
        __m256i m = _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int32_t>(k)), spread);
        m = _mm256_cmpeq_epi8(_mm256_and_si256(m, bit), bit);
        auto* to = reinterpret_cast<__m256i*>(d);
        const __m256i mine = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        _mm256_storeu_si256(to, _mm256_blendv_epi8(_mm256_loadu_si256(to), mine, m));
    } else if constexpr (CW == 16) {
        __m128i m = _mm_shuffle_epi8(_mm_set1_epi32(static_cast<int32_t>(k)),
                                     _mm256_castsi256_si128(spread));
        const __m128i b = _mm256_castsi256_si128(bit);
        m = _mm_cmpeq_epi8(_mm_and_si128(m, b), b);
        auto* to = reinterpret_cast<__m128i*>(d);
        const __m128i mine = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        _mm_storeu_si128(to, _mm_blendv_epi8(_mm_loadu_si128(to), mine, m));
    } else {
        __m128i m = _mm_shuffle_epi8(_mm_set1_epi32(static_cast<int32_t>(k)),
                                     _mm256_castsi256_si128(spread));
        const __m128i b = _mm256_castsi256_si128(bit);
        m = _mm_cmpeq_epi8(_mm_and_si128(m, b), b);
        auto* to = reinterpret_cast<__m128i*>(d);
        const __m128i mine = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        _mm_storel_epi64(to, _mm_blendv_epi8(_mm_loadl_epi64(to), mine, m));
    }
}

// Each of 256 masks of 8 bits as 8 bytes of 0 or 0xFF.
struct byte_masks {
    uint64_t of[256];
};
constexpr byte_masks BYTE_MASKS = [] {
    byte_masks t{};
    for (uint32_t m = 0; m < 256; ++m) {
        for (uint32_t i = 0; i < 8; ++i) {
            if ((m >> i) & 1) t.of[m] |= 0xFFull << (8 * i);
        }
    }
    return t;
}();

// A chunk that reaches outside the destination's row, 8 columns at a
// time: the groups without a masked column are not touched (the window
// has masked off every column outside the destination), the ones inside
// the row are blended, the one astride its edge byte by byte.
template <uint32_t CW>
[[gnu::always_inline]] inline void chunk_bytes(uintptr_t d, const uint8_t* p, uint64_t k,
                                               int64_t column, int64_t pitch) {
    for (uint32_t g = 0; g < CW / 8; ++g) {
        const uint32_t bits = static_cast<uint32_t>(k >> (8 * g)) & 0xFF;
        if (!bits) continue;
        auto* to = reinterpret_cast<uint8_t*>(d + 8 * g);
        const int64_t at = column + 8 * g;
        if (at >= 0 && at + 8 <= pitch) {
            uint64_t old, mine;
            std::memcpy(&old, to, 8);
            std::memcpy(&mine, p + 8 * g, 8);
            const uint64_t m = BYTE_MASKS.of[bits];
            const uint64_t v = (old & ~m) | (mine & m);
            std::memcpy(to, &v, 8);
            continue;
        }
        for (uint32_t i = 0; i < 8; ++i) {
            if ((bits >> i) & 1) to[i] = p[8 * g + i];
        }
    }
}

template <uint32_t CW>
[[gnu::always_inline]] TAV_AVX2 inline void draw_chunks_avx2(const blit_span& j) {
    const chunk_rows w = chunk_rows_of<CW>(j);
    const int64_t dest0 = j.column - w.left;  // destination column of image column 0
    const int64_t pitch = w.pitch;
    const uint64_t all = CW == 64 ? ~0ull : (1ull << CW) - 1;

    if (w.first == w.last && dest0 + w.first * static_cast<int64_t>(CW) >= 0 &&
        dest0 + (w.first + 1) * static_cast<int64_t>(CW) <= pitch) {
        // One chunk a row, inside the destination's row, as for most small
        // images.
        draw_one_chunk<CW>(w, [](uint8_t* d, const uint8_t* p, uint64_t k)
                                  TAV_AVX2 { chunk_blend<CW>(d, p, k); });
        return;
    }

    // How each chunk of the window is written, the same in every row: at
    // `offset` from image column 0 (for its pixels and its destination
    // alike), its mask cut to the window and shifted by `down` or `up`. A
    // chunk astride the destination row's left or right end is blended as
    // the CW columns at that end of the row, its pixels and mask shifted to
    // match: the pixels are then read up to CW bytes before or after the
    // chunk, which the form's padding keeps inside the block of forms, and
    // those bytes are masked off. Only in a destination narrower than a
    // chunk does such a chunk go byte by byte.
    struct chunk_plan {
        int64_t offset;
        uint64_t window;
        uint32_t down, up;
        bool bytes;
    };
    chunk_plan plans[128];  // a window of 8192 columns
    const int64_t left = w.left, right = w.right, first = w.first, last = w.last;
    const int64_t n = last - first + 1;
    if (n > static_cast<int64_t>(sizeof plans / sizeof plans[0])) {
        // Wider than any destination the game has: byte by byte.
        draw_each_chunk<CW>(w, [=](uintptr_t d, const uint8_t* p, uint64_t k, int64_t chunk) {
            chunk_bytes<CW>(d, p, k, dest0 + chunk * CW, pitch);
        });
        return;
    }
    const uint8_t* row = w.row;
    const uint32_t count = w.count, rows = w.rows;
    const int64_t stride = w.stride;
    const uintptr_t column0 = w.column0;
    for (int64_t c = first; c <= last; ++c) {
        chunk_plan& p = plans[c - first];
        p = chunk_plan{c * CW, all, 0, 0, false};
        if (c == first) p.window &= column_bits(left - first * CW, CW);
        if (c == last) p.window &= column_bits(0, right - last * CW);
        const int64_t at = dest0 + c * CW;
        if (at >= 0 && at + CW <= pitch) continue;
        if (pitch < static_cast<int64_t>(CW)) {
            p.bytes = true;
        } else if (at < 0) {
            p.down = static_cast<uint32_t>(-at);
            p.offset += -at;
        } else {
            p.up = static_cast<uint32_t>(at + CW - pitch);
            p.offset -= at + CW - pitch;
        }
    }
    auto draw = [&](const chunk_plan& p, int64_t c, const uint8_t* r, uintptr_t d)
                    TAV_AVX2 {
        const uint64_t k = chunk_mask<CW>(r + count * CW + c * (CW / 8)) & p.window;
        if (p.bytes) {
            chunk_bytes<CW>(d + static_cast<uintptr_t>(c * CW), r + c * CW, k, dest0 + c * CW,
                            pitch);
            return;
        }
        chunk_blend<CW>(reinterpret_cast<uint8_t*>(d + static_cast<uintptr_t>(p.offset)),
                        r + p.offset, ((k >> p.down) << p.up) & all);
    };
    if (n == 1 && !plans[0].bytes) {
        // One chunk a row, as for every small image.
        const chunk_plan p = plans[0];
        const uint8_t* m = row + count * CW + first * (CW / 8);
        const uint8_t* px = row + p.offset;
        uintptr_t d = column0 + static_cast<uintptr_t>(p.offset);
        for (uint32_t r = 0; r < rows; ++r) {
            const uint64_t k = chunk_mask<CW>(m) & p.window;
            chunk_blend<CW>(reinterpret_cast<uint8_t*>(d), px, ((k >> p.down) << p.up) & all);
            m += stride;
            px += stride;
            d += static_cast<uintptr_t>(pitch);
        }
        return;
    }
    for (uint32_t r = 0; r < rows; ++r) {
        const uintptr_t d = column0 + static_cast<uintptr_t>(static_cast<int64_t>(r) * pitch);
        for (int64_t c = first; c <= last; ++c) draw(plans[c - first], c, row, d);
        row += stride;
    }
}

// `rows` rows of W bytes from `s` (one after another) to `d` (rows `pitch`
// apart), in straight-line moves. Inlined into each caller, so that each
// copy keeps the instrumentation, or the lack of it, of the function that
// calls it in the fuzz build.
template <uint32_t W>
[[gnu::always_inline]] TAV_AVX2 inline void copy_rows_avx2(uint8_t* d, const uint8_t* s,
                                                           uint32_t rows, int64_t pitch) {
    static_assert(W % 32 == 0);
    for (uint32_t i = 0; i < rows; ++i, s += W, d += pitch) {
#pragma GCC unroll 20
        for (uint32_t k = 0; k < W; k += 32) move_avx2<32>(d + k, s + k);
    }
}

template <uint32_t W>
[[gnu::always_inline]] TAV_AVX512 inline void copy_rows_avx512(uint8_t* d, const uint8_t* s,
                                                               uint32_t rows, int64_t pitch) {
    static_assert(W % 64 == 0);
    for (uint32_t i = 0; i < rows; ++i, s += W, d += pitch) {
#pragma GCC unroll 10
        for (uint32_t k = 0; k < W; k += 64) {
            _mm512_storeu_si512(d + k, _mm512_loadu_si512(s + k));
        }
    }
}

}  // namespace

[[gnu::flatten]] TAV_AVX2 void blit_form_draw_avx2(const blit_span& span) {
    blit_form_loop(span, [](uint8_t* d, const uint8_t* s, uint32_t n)
                             TAV_AVX2 { copy_avx2(d, s, n); });
}

[[gnu::flatten]] TAV_AVX512 void blit_form_draw_avx512(const blit_span& span) {
    blit_form_loop(span, [](uint8_t* d, const uint8_t* s, uint32_t n)
                             TAV_AVX512 { copy_avx512(d, s, n); });
}

TAV_AVX2 void blit_chunks_draw_avx2(const blit_span& span) {
    switch (span.form->chunk_w) {
    case 8: draw_chunks_avx2<8>(span); break;
    case 16: draw_chunks_avx2<16>(span); break;
    case 32: draw_chunks_avx2<32>(span); break;
    default: draw_chunks_avx2<64>(span); break;
    }
}

TAV_AVX512 void blit_chunks_draw_avx512(const blit_span& span) {
    switch (span.form->chunk_w) {
    case 8: draw_chunks<8>(span); break;
    case 16: draw_chunks<16>(span); break;
    case 32: draw_chunks<32>(span); break;
    default: draw_chunks<64>(span); break;
    }
}

TAV_AVX2 void blit_tile_rows_avx2(uint8_t* d, const uint8_t* s, uint32_t rows, int64_t pitch) {
    copy_rows_avx2<128>(d, s, rows, pitch);
}

TAV_AVX512 void blit_tile_rows_avx512(uint8_t* d, const uint8_t* s, uint32_t rows,
                                      int64_t pitch) {
    copy_rows_avx512<128>(d, s, rows, pitch);
}

TAV_AVX2 void blit_present_rows_avx2(uint8_t* d, const uint8_t* s, uint32_t rows,
                                     int64_t pitch) {
    copy_rows_avx2<640>(d, s, rows, pitch);
}

TAV_AVX512 void blit_present_rows_avx512(uint8_t* d, const uint8_t* s, uint32_t rows,
                                         int64_t pitch) {
    copy_rows_avx512<640>(d, s, rows, pitch);
}
