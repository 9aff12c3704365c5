// SPDX-License-Identifier: GPL-2.0-or-later
// The blitters' state as a process starts, before anything has reset it,
// must be the state that sprite_reset gives: the game itself never calls
// the reset, so a value that only the reset sets is wrong in play (the
// game would draw at the portable level, and its first form would begin
// at the block's first byte, where loads reach before it).
//
// It is a program of its own because the test program resets the modules
// between its tests, and the state it checks exists only once, at start.

#include <cstdio>

#include "video/cpu.h"
#include "video/sprite.h"

int main() {
    const cpu_level at_start = blit_level();
    const uint32_t form_bytes_at_start = blit_form_bytes();
    sprite_reset();
    int failed = 0;
    if (at_start != blit_level()) {
        std::printf("blit level at start %s, after the reset %s\n", cpu_level_name(at_start),
                    cpu_level_name(blit_level()));
        failed = 1;
    }
    if (form_bytes_at_start != blit_form_bytes()) {
        std::printf("form bytes at start %u, after the reset %u\n", form_bytes_at_start,
                    blit_form_bytes());
        failed = 1;
    }
    if (!failed) std::printf("start state: level %s\n", cpu_level_name(at_start));
    return failed;
}
