// SPDX-License-Identifier: GPL-2.0-or-later
// tav-headless's input script on arbitrary text: recordings are files that
// players pass around. The parser must refuse a damaged one with a line
// number, and one that it takes, ticks and checks included, must play (on
// a minimal game, for a few hundred passes) and end as the game or as a
// desync ends, never otherwise.

#include <cstdlib>
#include <string>

#include "fuzz/fuzz.h"
#include "platform/sim/script.h"

namespace {

constexpr uint32_t FRAMES = 200;
// Enough ticks for the paces that matter, few enough to keep runs short.
constexpr uint64_t MAX_TICKS = 20000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    script s;
    std::string error;
    if (!parse_script(text, &s, &error)) {
        if (error.rfind("line ", 0) != 0) std::abort();
        return 0;
    }
    for (size_t i = 1; i < s.events.size(); ++i) {
        if (s.events[i].pass < s.events[i - 1].pass) std::abort();
    }
    uint64_t ticks = 0;
    for (const script_ticks& t : s.ticks) ticks += t.pass <= FRAMES ? t.ticks : 0;
    if (ticks > MAX_TICKS) return 0;

    fuzz_run run(build_archive({{"PALETTE.PAL", test_palette()},
                                {"LEVEL.YAT", minimal_level()},
                                {"T0.HPX", solid_image(128, 128, 3)}}));
    sim_set_frame_limit(FRAMES);
    for (const script_event& e : s.events) {
        if (e.pass <= FRAMES) script_post(e);
    }
    for (const script_ticks& t : s.ticks) sim_pace_ticks(t.pass, t.ticks);
    for (const script_check& c : s.checks) sim_expect_check(c.pass, c.hash);
    const int32_t code = sim_run();
    if (code == 3 ? sim_first_desync().pass == 0 : code != 0) std::abort();
    return 0;
}
