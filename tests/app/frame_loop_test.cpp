// SPDX-License-Identifier: GPL-2.0-or-later
// The frame loop on the simulated platform: the clock hand-over, the frame
// rate, the label's blinking, input latching and the ways the loop ends.

#include <cstring>

#include "app/app.h"
#include "app/clock.h"
#include "app/window.h"
#include "tests/support/harness.h"

namespace {

class frame_loop_test : public game_test {
protected:
    int32_t run(uint32_t frames) {
        install(minimal_game());
        if (frames) sim_set_frame_limit(frames);
        return sim_run();
    }
};

TEST_F(frame_loop_test, one_frame_per_tick_shows_62) {
    sim_on_frame([](uint32_t) { EXPECT_STREQ(fps_text, "FPS: 62"); });
    EXPECT_EQ(run(20), 0);
    EXPECT_EQ(sim_frames_shown(), 20u);
    EXPECT_EQ(frame_tick.load(), 20u);
    EXPECT_TRUE(sim_boxes().empty()) << box_lines()[0];
}

TEST_F(frame_loop_test, frame_rate_settles_at_62_over_d) {
    struct row {
        uint32_t before;  // ten frames of this many ticks first
        uint32_t d;       // then steady frames of d ticks
        const char* settles_at;
    };
    const row rows[] = {
        {8, 2, "FPS: 31"},
        {8, 3, "FPS: 20"},
        {8, 4, "FPS: 15"},
        // Two-tick frames right after one-tick frames keep the halving at 1.
        {1, 2, "FPS: 62"},
        // Slower frames after faster ones can settle one tick below d.
        {1, 3, "FPS: 31"},
    };
    for (const row& r : rows) {
        tav_reset();
        sim_reset();
        frame_tick = 0;
        for (uint32_t i = 0; i < 10; ++i) {
            frame_tick += r.before;
            frame_rate_step();
        }
        for (int i = 0; i < 40; ++i) {
            frame_tick += r.d;
            frame_rate_step();
        }
        EXPECT_STREQ(fps_text, r.settles_at) << r.before << " then " << r.d;
    }
}

TEST_F(frame_loop_test, first_frame_takes_the_whole_tick_count) {
    frame_tick = 10;  // fps_prev_tick is 0: d is 10
    frame_rate_step();
    EXPECT_EQ(fps_ticks, 5u);
    EXPECT_STREQ(fps_text, "FPS: 12");
    EXPECT_EQ(fps_prev_tick, 10u);
}

TEST_F(frame_loop_test, slow_machine_runs_one_frame_per_several_ticks) {
    sim_set_ticks_per_wait(3);
    EXPECT_EQ(run(30), 0);
    EXPECT_EQ(frame_tick.load(), 90u);
    // Three ticks a frame from the start come after "faster" frames (the
    // smoothed count starts at 0), so the halving stops at 2.
    EXPECT_STREQ(fps_text, "FPS: 31");
}

// The label shows while label_due < frame_tick, then is due again 16 ticks
// on: 17 passes on, 16 off, however long the run.
TEST_F(frame_loop_test, label_blinks_17_on_16_off) {
    std::vector<bool> shown;
    for (uint32_t t = 1; t <= 33 * 4; ++t) {
        frame_tick = t;
        const uint32_t before = label_due;
        label_step();
        shown.push_back(before < t);
    }
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i], i % 33 < 17) << "tick " << i + 1;
    }
    // Far into the run, the pattern is the same.
    label_due = 0xFFFFFF00u;
    uint32_t on = 0;
    for (uint32_t t = 0xFFFFFF01u; t < 0xFFFFFF01u + 33; ++t) {
        frame_tick = t;
        const uint32_t before = label_due;
        label_step();
        on += before < t;
    }
    EXPECT_EQ(on, 17u);
}

TEST_F(frame_loop_test, ticks_merge_and_a_wrap_to_zero_waits_one_more) {
    sound_off = 1;  // no sound was set up: the ticks only count
    ASSERT_TRUE(timer_start());
    // Five ticks while a frame was built release one frame.
    for (int i = 0; i < 5; ++i) timer_tick(0, 0, 0, 0, 0);
    clock_wait();
    EXPECT_EQ(tick_ready.load(), 0);
    EXPECT_EQ(frame_tick.load(), 5u);  // the wait found a tick: none added
    // 256 ticks without a frame wrap the counter to exactly 0: the wait then
    // takes one more tick.
    for (int i = 0; i < 256; ++i) timer_tick(0, 0, 0, 0, 0);
    ASSERT_EQ(tick_ready.load(), 0);
    clock_wait();
    EXPECT_EQ(frame_tick.load(), 5u + 256u + 1u);
    timer_stop();
}

TEST_F(frame_loop_test, with_sound_off_a_tick_touches_no_device) {
    ASSERT_TRUE(timer_start());
    sound_off = 1;
    for (int i = 0; i < 3; ++i) timer_tick(0, 0, 0, 0, 0);
    EXPECT_EQ(frame_tick.load(), 3u);
    EXPECT_EQ(tick_ready.load(), 3);
    EXPECT_EQ(sim_call_count(sim_op::ds_get_position), 0u);
    timer_stop();
}

TEST_F(frame_loop_test, typed_key_ends_the_loop_in_its_own_frame) {
    sim_post_at(7, sim_message(WM_CHAR, 'q'));
    EXPECT_EQ(run(0), 0);
    EXPECT_EQ(sim_passes(), 7u);
    EXPECT_TRUE(sim_cursor_visible());  // shown again at shutdown
    EXPECT_FALSE(sim_timer_running());
}

TEST_F(frame_loop_test, buttons_and_moves_do_not_end_the_loop) {
    sim_post_at(2, sim_message(WM_LBUTTONDOWN));
    sim_post_at(3, sim_message(WM_RBUTTONDOWN));
    sim_post_at(4, sim_mouse_move(5, 6));
    sim_post_at(5, sim_message(WM_LBUTTONUP));
    sim_post_at(9, sim_message(WM_QUIT));
    EXPECT_EQ(run(0), 0);
    EXPECT_EQ(sim_passes(), 9u);
}

TEST_F(frame_loop_test, window_destroyed_ends_after_the_quit_message) {
    sim_post_at(3, sim_message(WM_DESTROY));
    EXPECT_EQ(run(0), 0);
    EXPECT_EQ(sim_passes(), 4u);  // WM_DESTROY posts the quit, taken next pass
}

// One message per frame: the mouse is latched after the message step, so
// the objects see a move one frame after it was taken, and the button stays
// held through any number of moves.
TEST_F(frame_loop_test, mouse_latch_follows_one_frame_behind) {
    std::vector<std::pair<uint32_t, uint32_t>> latched;
    std::vector<uint8_t> held;
    sim_on_frame([&](uint32_t) {
        latched.emplace_back(mouse_latch_x, mouse_latch_y);
        held.push_back(mouse_buttons);
    });
    sim_post_at(2, sim_message(WM_LBUTTONDOWN));
    for (uint32_t k = 3; k <= 6; ++k) sim_post_at(k, sim_mouse_move(10 * k, k));
    sim_post_at(7, sim_message(WM_LBUTTONUP));
    EXPECT_EQ(run(9), 0);
    // Frame k is shown before pass k's message step.
    ASSERT_EQ(latched.size(), 9u);
    EXPECT_EQ(latched[3], std::make_pair(30u, 3u));  // pass 4 sees pass 3's move
    EXPECT_EQ(latched[6], std::make_pair(60u, 6u));
    EXPECT_EQ(held[2], 1);
    EXPECT_EQ(held[6], 1);
    EXPECT_EQ(held[7], 0);
}

TEST_F(frame_loop_test, side_columns_stay_black_and_pitch_is_honoured) {
    sim_set_pitch(1024);
    EXPECT_EQ(run(3), 0);
    const uint8_t* s = sim_screen();
    for (int y = 0; y < 600; ++y) {
        for (int x : {0, 79, 720, 799}) {
            ASSERT_EQ(s[y * 1024 + x], 0) << x << "," << y;
        }
        // Start-up cleared the whole memory, the pitch's tail included.
        ASSERT_EQ(s[y * 1024 + 1000], 0) << y;
    }
}

}  // namespace
