// The whole game on an arbitrary "nur.rhf": start-up and 300 frames with a
// scripted mouse that sweeps the screen and a button held down most of the
// time, so that sprites_init, the level, the object update, the drawing,
// the texts and the sound effects meet damaged data together. A start-up
// that fails must say so in a box.

#include <cstdlib>

#include "fuzz/fuzz.h"

namespace {

constexpr uint32_t FRAMES = 300;

void script() {
    for (uint32_t pass = 1; pass <= FRAMES; pass += 4) {
        // A zigzag over the game area and a little beyond it.
        const uint32_t x = (pass * 37) % 700;
        const uint32_t y = 300 + (pass * 23) % 320;
        sim_post_at(pass, sim_mouse_move(x, y));
    }
    sim_post_at(2, sim_message(WM_LBUTTONDOWN));
    sim_post_at(150, sim_message(WM_LBUTTONUP));
    sim_post_at(170, sim_message(WM_LBUTTONDOWN));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_run run(bytes(data, data + size));
    sim_set_frame_limit(FRAMES + 1);
    script();
    const int32_t code = sim_run();
    if (code != 0) std::abort();
    // Either the game ran its frames, or a box says why it did not start.
    if (sim_passes() <= FRAMES && sim_boxes().empty()) std::abort();
    return 0;
}
