// SPDX-License-Identifier: GPL-2.0-or-later
// The whole game on an arbitrary "nur.rhf": start-up and a few hundred to a
// few thousand frames, so that sprites_init, the level, the object update,
// the drawing, the texts, the sound effects, the module and the sequencer
// meet damaged data together. A start-up that fails must say so in a box.
//
// Two entries of the input archive steer the run instead of the game (which
// never looks them up): "output.vrk" is served as the music module in place
// of the silent one, and "input.txt" is read as a tav-headless input script
// (platform/sim/script.h) in place of the built-in sweep, the run lasting
// until a little after its last event (at most 3000 frames, the level's
// first minutes). So the fuzzer changes the module and
// the player's moves along with the archive, and the seeds hold the real
// module and scripts that reach every behaviour: a bunker's burst, the
// ship's death, a saucer's flash.

#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz.h"
#include "platform/sim/script.h"

namespace {

constexpr uint32_t SWEEP_FRAMES = 300;
// A script's run ends this many frames after its last event, and never
// later than MAX_FRAMES.
constexpr uint32_t AFTER_SCRIPT = 120;
constexpr uint32_t MAX_FRAMES = 3000;

// The built-in script: the mouse sweeps the screen with the button held
// down most of the time.
uint32_t sweep() {
    for (uint32_t pass = 1; pass <= SWEEP_FRAMES; pass += 4) {
        // A zigzag over the game area and a little beyond it.
        const uint32_t x = (pass * 37) % 700;
        const uint32_t y = 300 + (pass * 23) % 320;
        sim_post_at(pass, sim_mouse_move(x, y));
    }
    sim_post_at(2, sim_message(WM_LBUTTONDOWN));
    sim_post_at(150, sim_message(WM_LBUTTONUP));
    sim_post_at(170, sim_message(WM_LBUTTONDOWN));
    return SWEEP_FRAMES;
}

uint32_t u16_at(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t u32_at(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The data of the archive entry `name`, found as the game's reader finds
// it; empty when the directory does not lead to it.
bytes entry(const uint8_t* data, size_t size, const char* name) {
    if (size < 20 || std::memcmp(data, "RHF32", 6) != 0) return {};
    const uint32_t count = u16_at(data + 8);
    const uint32_t record = u16_at(data + 10);
    const uint64_t base = u32_at(data + 12);
    if (record < 48) return {};
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t at = 20 + static_cast<uint64_t>(i) * record;
        if (at + 48 > size) break;
        const char* n = reinterpret_cast<const char*>(data + at + 16);
        if (strnlen(n, 32) != std::strlen(name) || std::memcmp(n, name, std::strlen(name)) != 0) {
            continue;
        }
        const uint64_t from = base + u32_at(data + at + 4);
        const uint64_t length = u32_at(data + at + 12);
        if (from + length > size) return {};
        return bytes(data + from, data + from + length);
    }
    return {};
}

// The frames to run: the script's, or the sweep's when the input has no
// script that parses.
uint32_t post_script(const bytes& text) {
    std::vector<script_event> events;
    std::string error;
    if (text.empty() || !parse_script(std::string(text.begin(), text.end()), &events, &error) ||
        events.empty()) {
        return sweep();
    }
    uint32_t last = 0;
    for (const script_event& e : events) {
        if (e.pass > MAX_FRAMES) continue;
        script_post(e);
        if (e.pass > last) last = e.pass;
    }
    const uint32_t frames = last + AFTER_SCRIPT;
    return frames < MAX_FRAMES ? frames : MAX_FRAMES;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_run run(bytes(data, data + size));
    const bytes module = entry(data, size, "output.vrk");
    if (!module.empty()) sim_add_file("output.vrk", module);
    const uint32_t frames = post_script(entry(data, size, "input.txt"));
    sim_set_frame_limit(frames + 1);
    const int32_t code = sim_run();
    // A start-up that failed ends with 1 before the first pass, after its
    // "TAV error" box.
    if (code == 1) {
        if (sim_passes() != 0 || sim_boxes().empty() || sim_boxes().back().title != "TAV error") {
            std::abort();
        }
        return 0;
    }
    // A damaged module ends the game through its "Erreur" box with code 2
    // or 3; a game that ran ends with 0.
    if (code != 0) {
        if ((code != 2 && code != 3) || sim_boxes().empty() ||
            sim_boxes().back().title != "Erreur") {
            std::abort();
        }
        return 0;
    }
    // Either the game ran its frames, or a box says why it did not start.
    if (sim_passes() <= frames && sim_boxes().empty()) std::abort();
    return 0;
}
