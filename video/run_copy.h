// SPDX-License-Identifier: GPL-2.0-or-later
// Short copies and fills for the blitters and the present.
//
// A run of our images is 1 to 128 pixels. A library call or a string
// instruction per run costs more than the run itself, so a run is moved
// with a few fixed-size loads and stores that may overlap: 4, 8, 16 or 32
// bytes at the run's start and at its end, up to 64 each way for the long
// ones, with whole 32-byte steps between only beyond 128. Fixed-size
// memcpy compiles to plain register moves; no byte outside [d, d + n) is
// written and none outside [s, s + n) is read.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>

using blit_v16 = uint8_t __attribute__((vector_size(16)));

// The moves of the portable level: a fixed-size memcpy compiles to plain
// register moves.
struct blit_moves {
    template <uint32_t N>
    static void move(uint8_t* d, const uint8_t* s) {
        std::memcpy(d, s, N);
    }
};

// n of 1 or more: up to 128 by size class, each class a fixed set of moves
// from the start and to the end, without a loop, whose count would change
// from one copy to the next and be guessed wrong each time it did; beyond
// that, whole 32-byte steps, then the last 32 bytes, which may overlap.
// `M` gives the moves of N bytes (4 to 64) that a code level has
// (video/cpu_x86.cpp has the AVX2 level's).
template <class M>
inline void blit_copy_run_by(uint8_t* d, const uint8_t* s, uint32_t n) {
    if (n > 32) {
        if (n <= 64) {
            M::template move<32>(d, s);
            M::template move<32>(d + n - 32, s + n - 32);
            return;
        }
        if (n <= 96) {
            M::template move<32>(d, s);
            M::template move<32>(d + 32, s + 32);
            M::template move<32>(d + n - 32, s + n - 32);
            return;
        }
        if (n <= 128) {
            M::template move<64>(d, s);
            M::template move<64>(d + n - 64, s + n - 64);
            return;
        }
        for (uint32_t i = 0; i + 32 < n; i += 32) M::template move<32>(d + i, s + i);
        M::template move<32>(d + n - 32, s + n - 32);
        return;
    }
    if (n >= 16) {
        M::template move<16>(d, s);
        M::template move<16>(d + n - 16, s + n - 16);
        return;
    }
    if (n >= 8) {
        M::template move<8>(d, s);
        M::template move<8>(d + n - 8, s + n - 8);
        return;
    }
    if (n >= 4) {
        M::template move<4>(d, s);
        M::template move<4>(d + n - 4, s + n - 4);
        return;
    }
    // 1 to 3: first, middle and last byte.
    d[0] = s[0];
    d[n >> 1] = s[n >> 1];
    d[n - 1] = s[n - 1];
}

inline void blit_copy_run(uint8_t* d, const uint8_t* s, uint32_t n) {
    blit_copy_run_by<blit_moves>(d, s, n);
}

template <uint32_t N>
inline void blit_splat(uint8_t* d, blit_v16 v) {
    for (uint32_t i = 0; i < N; i += 16) std::memcpy(d + i, &v, 16);
}

// n from 1 to 255, as above.
inline void blit_fill_run(uint8_t* d, uint8_t colour, uint32_t n) {
    const blit_v16 v = blit_v16{} + colour;
    if (n > 32) {
        if (n > 64) {
            for (uint32_t i = 0; i + 64 < n; i += 64) blit_splat<64>(d + i, v);
            blit_splat<64>(d + n - 64, v);
            return;
        }
        blit_splat<32>(d, v);
        blit_splat<32>(d + n - 32, v);
        return;
    }
    if (n >= 16) {
        blit_splat<16>(d, v);
        blit_splat<16>(d + n - 16, v);
        return;
    }
    if (n >= 8) {
        std::memcpy(d, &v, 8);
        std::memcpy(d + n - 8, &v, 8);
        return;
    }
    if (n >= 4) {
        std::memcpy(d, &v, 4);
        std::memcpy(d + n - 4, &v, 4);
        return;
    }
    d[0] = colour;
    d[n >> 1] = colour;
    d[n - 1] = colour;
}

// N bytes, N a multiple of 16, as straight-line 16-byte moves: the row copy
// of the tiles and of the present.
template <uint32_t N>
inline void blit_copy_row(uint8_t* d, const uint8_t* s) {
    static_assert(N % 16 == 0);
    [&]<uint32_t... I>(std::integer_sequence<uint32_t, I...>) {
        (std::memcpy(d + 16 * I, s + 16 * I, 16), ...);
    }(std::make_integer_sequence<uint32_t, N / 16>{});
}
