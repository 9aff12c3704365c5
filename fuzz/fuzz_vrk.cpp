// The music module on arbitrary "output.vrk" files: the loader, then the
// song played for 40 blocks (about a second, the first rows and their
// effects). A module is either loaded or ends the process with its code
// (2 for the signature, 3 otherwise) after exactly one "Erreur" box.

#include <cstdlib>

#include "fuzz/fuzz.h"
#include "sound/sound.h"

namespace {

constexpr uint32_t BLOCKS = 40;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_run run({});
    sim_add_file("output.vrk", bytes(data, data + size));
    int32_t code = 0;
    const bool loaded = sim_run_part(
        [] {
            if (snd_init(&snd_buffer, 0) != 1 || !mix_init(44100)) std::abort();
            vrk_load("output.vrk");
        },
        &code);
    if (!loaded) {
        if (code != 2 && code != 3) std::abort();
        if (sim_boxes().size() != 1 || sim_boxes()[0].title != "Erreur") std::abort();
        return 0;
    }
    if (!sim_boxes().empty()) std::abort();
    song_start();
    for (uint32_t b = 1; b < BLOCKS; ++b) mix_block();
    if (sim_audio().size() != BLOCKS * SND_BLOCK) std::abort();
    return 0;
}
