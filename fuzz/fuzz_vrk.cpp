// SPDX-License-Identifier: GPL-2.0-or-later
// The music module on arbitrary "output.vrk" files: vrk_load, and for a
// module that loads, song_start and a few hundred blocks of mix_block, so
// that the sequencer and the mixer play whatever the loader let through.
// Between blocks the game's three effects start on channels 13 to 15, which
// the music shares with them, as the shots and hits of a game would.
// fatal_error ends the input as it would end the process; it must have
// shown its "Erreur" box.

#include <cstdlib>

#include "fuzz/fuzz.h"
#include "platform/sim/sim.h"
#include "sound/device.h"
#include "sound/mixer.h"
#include "sound/seq.h"
#include "sound/vrk.h"

namespace {

constexpr uint32_t BLOCKS = 200;  // about 4.6 s of sound

// An archive of the three effects, in lengths of their own.
bytes effects() {
    return build_archive({{"PEOW01.PCM", bytes(3000, 200)},
                          {"HURT01.PCM", bytes(700, 40)},
                          {"EXPLOD02.PCM", bytes(9000, 150)}});
}

// Which effect block `i` starts, if any: a shot every few blocks, now and
// then a hit and an explosion, at times that fall differently against the
// song's rows.
void effects_at(uint32_t i) {
    if (i % 5 == 1) sfx_start("PEOW01.PCM", 13, 3000);
    if (i % 17 == 3) sfx_start("HURT01.PCM", 14, 700);
    if (i % 23 == 7) sfx_start("EXPLOD02.PCM", 15, 9000);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bytes archive = effects();
    fuzz_run run(archive);
    sim_add_file("output.vrk", bytes(data, data + size));
    if (!run.load() || !snd_init(&snd_buffer, 0) || !mix_init(44100)) std::abort();
    int32_t code = 0;
    const bool played = sim_run_part(
        [] {
            vrk_load("output.vrk");
            song_start();
            for (uint32_t i = 0; i < BLOCKS; ++i) {
                effects_at(i);
                mix_block();
            }
        },
        &code);
    if (played) {
        if (!sim_boxes().empty()) std::abort();
    } else if (sim_boxes().empty() || sim_boxes().back().title != "Erreur" ||
               (code != 2 && code != 3)) {
        std::abort();
    }
    return 0;
}
