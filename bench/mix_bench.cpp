// SPDX-License-Identifier: GPL-2.0-or-later
// mix_block with all 16 channels playing, beside the real time that one
// block of 1024 samples lasts at 44100 samples a second: 13 looped music
// channels at different pitches and volumes and 3 sound effects, with the
// sequencer ticking through a module of silent rows, which leaves the
// channels as they are set here.

#include <vector>

#include "app/app.h"
#include "bench/bench.h"
#include "core/state.h"
#include "platform/sim/sim.h"
#include "sound/device.h"
#include "sound/mixer.h"
#include "sound/seq.h"
#include "sound/vrk.h"
#include "tests/support/vrk_builder.h"

namespace {

using namespace bench;

void mix_16(benchmark::State& state) {
    tav_reset();
    sim_reset();
    sim_add_file("output.vrk", silent_module());
    sim_set_sound_buffer_size(65536);
    if (snd_init(&snd_buffer, 1) != 1 || !mix_init(44100)) {
        state.SkipWithError("the sound device or the mixer did not start");
        return;
    }
    vrk_load("output.vrk");
    song_start();

    // Samples of a rough wave; the effects long enough to last a block.
    std::vector<uint8_t> music(8192), effect(44100);
    for (size_t i = 0; i < music.size(); ++i) music[i] = static_cast<uint8_t>(128 + (i * 37 % 97) - 48);
    for (size_t i = 0; i < effect.size(); ++i) effect[i] = static_cast<uint8_t>(i * 11);
    auto start_channels = [&] {
        for (uint8_t k = 0; k < MIX_CHANNELS; ++k) {
            mix_channel& c = mix_channels[k];
            const bool looped = k < 13;
            c.smp_ptr = looped ? music.data() : effect.data();
            c.smp_len = static_cast<uint32_t>(looped ? music.size() : effect.size());
            c.loop_start = looped ? 1024 : 0;
            c.loop_len = looped ? c.smp_len - 1024 : 0;
            c.smp_pos = 0;
            c.frac = 0;
            c.step = static_cast<uint16_t>(looped ? 0x60 + 37 * k : 0x100);
            c.volume = static_cast<uint8_t>(looped ? 20 + 3 * k : 64);
        }
    };
    start_channels();
    std::vector<double> times;
    uint32_t blocks = 0;
    for (auto _ : state) {
        // The effects start again before they run out.
        if (++blocks % 32 == 0) {
            for (uint8_t k = 13; k < MIX_CHANNELS; ++k) mix_channels[k].smp_pos = 0;
        }
        const auto t0 = clock_type::now();
        mix_block();
        const double t = seconds(clock_type::now() - t0);
        times.push_back(t);
        state.SetIterationTime(t);
    }
    for (uint8_t k = 0; k < MIX_CHANNELS; ++k) {
        if (!mix_channels[k].smp_ptr) {
            state.SkipWithError("a channel stopped during the run");
            return;
        }
    }
    const double block_time = static_cast<double>(SND_BLOCK) / 44100;
    report(state, spread_of(times), spread{block_time, block_time}, sense::faster_than_peer,
           2000, "real time of the block");
    tav_reset();
    sim_reset();
}

const int registered = [] {
    benchmark::RegisterBenchmark("mix_block, 16 channels playing", mix_16)
        ->UseManualTime()
        ->MinTime(0.2);
    return 0;
}();

}  // namespace
