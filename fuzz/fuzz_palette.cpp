// SPDX-License-Identifier: GPL-2.0-or-later
// The palette: whatever lies at the start of the archive's data, here an
// entry of arbitrary bytes in front of the smallest game that starts. The
// start-up must hand the display 256 colours taken from the first 768
// bytes of data (black where the data is shorter), each 6-bit value moved
// up to 8 bits.

#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;  // the archive refuses an empty entry
    const bytes palette(data, data + size);
    static const bytes level = minimal_level(1);
    static const bytes tile = solid_image(128, 128, 3);
    fuzz_run run(build_archive(
        {{"PALETTE.PAL", palette}, {"LEVEL.YAT", level}, {"T0.HPX", tile}}));
    sim_set_frame_limit(1);
    sim_fail(sim_op::ds_create, DSERR_NODRIVER);  // the palette needs no sound
    sim_run();
    for (const sim_box& box : sim_boxes()) {
        if (box.title != "status window") std::abort();  // only the sound's boxes
    }

    bytes expect = palette;
    expect.insert(expect.end(), level.begin(), level.end());
    expect.insert(expect.end(), tile.begin(), tile.end());
    expect.resize(768, 0);
    const uint8_t* shown = sim_palette();
    for (uint32_t i = 0; i < 256; ++i) {
        for (uint32_t c = 0; c < 3; ++c) {
            if (shown[4 * i + c] != static_cast<uint8_t>(expect[3 * i + c] << 2)) std::abort();
        }
        if (shown[4 * i + 3] != 0) std::abort();
    }
    return 0;
}
