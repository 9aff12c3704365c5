// SPDX-License-Identifier: GPL-2.0-or-later
// The simulated platform's memory: fresh buffers hold a pattern, never
// zeros, so a read of a byte the game never wrote changes what the tests
// see; what the design zeroes (the mixer's channels and tables) the game
// zeroes itself.

#include <algorithm>

#include "core/core.h"
#include "sound/mixer.h"
#include "tests/support/harness.h"

namespace {

class sim_alloc_test : public game_test {};

TEST_F(sim_alloc_test, fresh_buffers_hold_the_pattern_and_the_mixer_zeroes_its_own) {
    for (const uint32_t size : {1u, 7u, 4096u}) {
        const uint8_t* p = static_cast<const uint8_t*>(mem_alloc(size));
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(std::all_of(p, p + size, [](uint8_t b) { return b == SIM_ALLOC_FILL; }))
            << size;
    }
    ASSERT_TRUE(mix_init(44100));
    const uint8_t* channels = reinterpret_cast<const uint8_t*>(mix_channels);
    EXPECT_TRUE(std::all_of(channels, channels + MIX_CHANNELS * sizeof(mix_channel),
                            [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(smp_table[VRK_INSTRUMENTS - 1].length, 0u);
    EXPECT_EQ(smp_table[VRK_INSTRUMENTS - 1].smp_data, nullptr);
}

}  // namespace
