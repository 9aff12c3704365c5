// The music module on arbitrary "output.vrk" files: vrk_load, and for a
// module that loads, song_start and a few hundred blocks of mix_block, so
// that the sequencer and the mixer play whatever the loader let through.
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_run run({});
    sim_add_file("output.vrk", bytes(data, data + size));
    if (!snd_init(&snd_buffer, 0) || !mix_init(44100)) std::abort();
    int32_t code = 0;
    const bool played = sim_run_part(
        [] {
            vrk_load("output.vrk");
            song_start();
            for (uint32_t i = 0; i < BLOCKS; ++i) mix_block();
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
