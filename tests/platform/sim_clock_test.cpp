// SPDX-License-Identifier: GPL-2.0-or-later
// The simulated clock keeps the period it is started with: each tick moves
// the sound card's play cursor on by that many milliseconds of samples. A
// clock started at the wrong period therefore shows in the frames and the
// sound of every headless run.

#include "app/clock.h"
#include "tests/support/sound_fixture.h"

namespace {

class sim_clock_test : public sound_test {};

// One second of sound (44100 samples played) holds as many frames as the
// period allows; the pump keeps up with the card while a tick is shorter
// than a block (about 23.2 ms) and renders one block a tick when it is not.
TEST_F(sim_clock_test, a_second_of_sound_holds_the_frames_of_the_clocks_period) {
    struct row {
        uint32_t period_ms;
        uint32_t frames;
        uint32_t blocks;
    };
    const row rows[] = {{8, 125, 44}, {16, 63, 44}, {32, 32, 32}};
    for (const row& r : rows) {
        tav_reset();
        sim_reset();
        start();
        ASSERT_NE(plat_time_set_event(r.period_ms, 32, timer_tick, 0), 0u);
        uint32_t frames = 0;
        while (sim_play_cursor() < 44100) {
            clock_wait();
            ++frames;
        }
        plat_time_kill_event(1);
        EXPECT_EQ(frames, r.frames) << r.period_ms;
        EXPECT_EQ(frame_tick.load(), r.frames) << r.period_ms;
        EXPECT_EQ(sim_audio().size(), r.blocks * SND_BLOCK) << r.period_ms;
    }
}

}  // namespace
