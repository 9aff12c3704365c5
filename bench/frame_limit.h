// SPDX-License-Identifier: GPL-2.0-or-later
// The memory-copy limit of a frame: the rows that the frame writes, each
// copied with the library's memcpy from a raw source, into buffers of the
// same sizes as v_screen and the screen memory. The game's own state says
// which rows those are: the cells of both layers as map_draw places them,
// the rectangles of the sprites that objects_update draws, and the 600
// rows of the present.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench {

struct frame_limit {
    frame_limit();
    void background();  // what map_draw writes
    void objects();     // what the drawing of the object pool writes
    void present();     // what v_present writes
    void whole_frame();

    std::vector<uint8_t> screen;   // a v_screen of its own
    std::vector<uint8_t> memory;   // screen memory of the game's pitch
    std::vector<uint8_t> source;   // raw pixels for every copy
};

// memcpy through a pointer the compiler cannot see through, so that the
// limit is the library's copy and not an inlined one.
extern void* (*volatile library_memcpy)(void*, const void*, size_t);

}  // namespace bench
