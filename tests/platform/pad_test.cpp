// SPDX-License-Identifier: GPL-2.0-or-later
// Controllers and touch as the game's messages: the stick's dead zone,
// curve and speed, the buttons, and the one point that mouse, controllers
// and fingers share.

#include <gtest/gtest.h>

#include <vector>

#include "platform/common/pad.h"
#include "platform/platform.h"

namespace {

std::vector<plat_msg> posted;

void capture(uint32_t message, uint32_t wparam, uint32_t lparam) {
    posted.push_back(plat_msg{1, message, wparam, lparam});
}

uint32_t lp(uint32_t x, uint32_t y) { return y << 16 | x; }

class pad_test : public ::testing::Test {
protected:
    void SetUp() override {
        pad_reset();
        posted.clear();
    }
    void TearDown() override { pad_reset(); }
    // What was posted since the last call, as (message, lparam) pairs.
    std::vector<std::pair<uint32_t, uint32_t>> take() {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const plat_msg& m : posted) out.emplace_back(m.message, m.lparam);
        posted.clear();
        return out;
    }
    using msgs = std::vector<std::pair<uint32_t, uint32_t>>;
};

TEST(pad_mapping, the_stick_and_the_d_pad_move_at_a_speed_beyond_a_dead_zone) {
    struct row {
        const char* what;
        pad_raw pad;
        int32_t dx, dy;
    };
    const row rows[] = {
        {"at rest", {0, 0, 0, 0}, 0, 0},
        {"resting off-centre, inside the dead zone", {7000, 3000, 0, 0}, 0, 0},
        {"on the dead zone's edge", {PAD_DEAD_ZONE, 0, 0, 0}, 0, 0},
        {"a small push aims finely", {12000, 0, 0, 0}, 68, 0},
        {"half the travel beyond the zone, a quarter of the speed", {20384, 0, 0, 0}, 655, 0},
        {"the same upwards", {0, -20384, 0, 0}, 0, -655},
        {"full tilt right", {32767, 0, 0, 0}, PAD_FULL_SPEED, 0},
        {"full tilt left", {-32768, 0, 0, 0}, -PAD_FULL_SPEED, 0},
        {"full tilt on the diagonal keeps the speed", {23170, 23170, 0, 0}, 1853, 1853},
        {"the d-pad is full tilt", {0, 0, 0, PAD_RIGHT}, PAD_FULL_SPEED, 0},
        {"on its diagonal too", {0, 0, 0, PAD_UP | PAD_LEFT}, -1853, -1853},
        {"stick and d-pad together stay at full speed",
         {32767, 0, 0, PAD_RIGHT | PAD_DOWN}, PAD_FULL_SPEED, 1853},
        {"left and right at once cancel", {0, 0, 0, PAD_LEFT | PAD_RIGHT}, 0, 0},
    };
    for (const row& r : rows) {
        int32_t dx = 99, dy = 99;
        pad_motion(r.pad, &dx, &dy);
        EXPECT_EQ(dx, r.dx) << r.what;
        EXPECT_EQ(dy, r.dy) << r.what;
    }
}

TEST(pad_mapping, the_south_button_the_right_shoulder_and_trigger_fire_start_and_back_end) {
    struct row {
        const char* what;
        pad_raw pad;
        bool fires, ends;
    };
    const row rows[] = {
        {"nothing held", {}, false, false},
        {"south", {0, 0, 0, PAD_SOUTH}, true, false},
        {"right shoulder", {0, 0, 0, PAD_RIGHT_SHOULDER}, true, false},
        {"right trigger from a quarter", {0, 0, PAD_TRIGGER_FIRE, 0}, true, false},
        {"right trigger below it", {0, 0, PAD_TRIGGER_FIRE - 1, 0}, false, false},
        {"the trigger's button bit alone", {0, 0, 0, PAD_RIGHT_TRIGGER}, false, false},
        {"east, west, north, left shoulder",
         {0, 0, 0, PAD_EAST | PAD_WEST | PAD_NORTH | PAD_LEFT_SHOULDER}, false, false},
        {"start", {0, 0, 0, PAD_START}, false, true},
        {"back", {0, 0, 0, PAD_BACK}, false, true},
        {"guide", {0, 0, 0, PAD_GUIDE}, false, false},
    };
    for (const row& r : rows) {
        EXPECT_EQ(pad_fires(r.pad), r.fires) << r.what;
        EXPECT_EQ(pad_ends(r.pad), r.ends) << r.what;
    }
}

// Full tilt crosses the playfield's 640 columns in about a second of
// passes (62.5), and the point stops at the edge.
TEST_F(pad_test, full_tilt_crosses_the_playfield_in_about_a_second_and_stops_at_the_edge) {
    pad_mouse_move(lp(0, 240), capture);
    take();
    pad_controller(3, pad_raw{32767, 0, 0, 0}, capture);
    int passes = 0;
    while (pad_point() != lp(639, 240) && passes < 200) {
        pad_pass(capture);
        ++passes;
    }
    EXPECT_GE(passes, 61);
    EXPECT_LE(passes, 64);
    take();
    pad_pass(capture);
    EXPECT_EQ(take(), msgs{}) << "past the edge";
    EXPECT_EQ(pad_point(), lp(639, 240));
    // Back to rest: the point stays where it is.
    pad_controller(3, pad_raw{1200, -900, 0, 0}, capture);
    pad_controller(3, pad_raw{-1, 0, 0, 0}, capture);
    for (int i = 0; i < 10; ++i) pad_pass(capture);
    EXPECT_EQ(take(), msgs{});
}

// One point: the controller goes on from where the mouse left it, the
// mouse from where the controller left it, and the back-end is told
// where to put its pointer.
TEST_F(pad_test, mouse_and_controller_move_one_point) {
    static std::vector<uint32_t> placed;
    placed.clear();
    pad_on_point([](int32_t x, int32_t y) { placed.push_back(lp(x, y)); });
    pad_mouse_move(lp(100, 200), capture);
    EXPECT_EQ(take(), (msgs{{WM_MOUSEMOVE, lp(100, 200)}}));
    EXPECT_TRUE(placed.empty()) << "the mouse is where it is";
    pad_mouse_move(lp(100, 200), capture);
    EXPECT_EQ(take(), msgs{}) << "an unmoved point is not posted";
    pad_controller(0, pad_raw{0, 0, 0, PAD_DOWN}, capture);
    for (int i = 0; i < 10; ++i) pad_pass(capture);
    // 10 passes of 2621 256ths from the pixel's middle.
    const uint32_t there = lp(100, 200 + (128 + 10 * PAD_FULL_SPEED) / 256);
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.back().lparam, there);
    EXPECT_EQ(placed.back(), there);
    take();
    // The mouse on the spot the back-end put it takes nothing; anywhere
    // else it wins.
    pad_mouse_move(there, capture);
    EXPECT_EQ(take(), msgs{});
    pad_mouse_move(lp(300, 10), capture);
    EXPECT_EQ(take(), (msgs{{WM_MOUSEMOVE, lp(300, 10)}}));
    pad_controller(0, pad_raw{0, 0, 0, PAD_LEFT}, capture);
    pad_pass(capture);
    EXPECT_EQ(take(), (msgs{{WM_MOUSEMOVE, lp(300 - (PAD_FULL_SPEED - 128 + 255) / 256, 10)}}));
}

// The game has one left button: down while any source holds it. The
// mouse alone posts every press and release as it always did.
TEST_F(pad_test, the_fire_is_held_while_any_source_holds_it) {
    pad_mouse_button(true, lp(5, 5), capture);
    pad_mouse_button(false, lp(5, 5), capture);
    EXPECT_EQ(take(), (msgs{{WM_LBUTTONDOWN, lp(5, 5)}, {WM_LBUTTONUP, lp(5, 5)}}));

    pad_controller(1, pad_raw{0, 0, 0, PAD_SOUTH}, capture);
    EXPECT_EQ(take().at(0).first, WM_LBUTTONDOWN);
    pad_controller(1, pad_raw{0, 0, 0, PAD_SOUTH | PAD_RIGHT_SHOULDER}, capture);
    pad_controller(2, pad_raw{0, 0, 30000, 0}, capture);
    pad_mouse_button(true, lp(5, 5), capture);
    pad_touch(PAD_TOUCH_DOWN, 400, 300, capture);
    pad_controller(1, pad_raw{}, capture);
    pad_mouse_button(false, lp(5, 5), capture);
    pad_touch(PAD_TOUCH_UP, 400, 300, capture);
    EXPECT_EQ(take(), msgs{}) << "the second controller's trigger still holds it";
    pad_controller(2, pad_raw{0, 0, 100, 0}, capture);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, WM_LBUTTONUP);
}

// Start or Back types one Escape when pressed, however long it is held
// and whichever controller holds it; unplugged, a controller lets go.
TEST_F(pad_test, start_and_back_type_one_key_and_an_unplugged_controller_lets_go) {
    pad_controller(7, pad_raw{0, 0, 0, PAD_START}, capture);
    pad_controller(7, pad_raw{0, 0, 0, PAD_START | PAD_SOUTH}, capture);
    pad_controller(9, pad_raw{0, 0, 0, PAD_BACK}, capture);
    msgs got = take();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].first, WM_CHAR);
    EXPECT_EQ(got[1].first, WM_LBUTTONDOWN);
    pad_controller(9, pad_raw{}, capture);
    pad_controller(7, pad_raw{32767, 0, 0, PAD_SOUTH}, capture);
    pad_controller(7, pad_raw{0, 0, 0, PAD_START}, capture);
    got = take();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].first, WM_LBUTTONUP);
    EXPECT_EQ(got[1].first, WM_CHAR) << "pressed again";
    // Unplugged with the stick pushed: nothing moves any more.
    pad_controller(7, pad_raw{32767, 0, 0, PAD_SOUTH}, capture);
    pad_pass(capture);
    take();
    pad_controller(7, pad_raw{}, capture);
    EXPECT_EQ(take(), (msgs{{WM_LBUTTONUP, pad_point()}}));
    pad_pass(capture);
    EXPECT_EQ(take(), msgs{});
    // More controllers than the game follows: the extra ones are left out.
    for (uint32_t id = 0; id < PAD_MAX + 2; ++id) {
        pad_controller(100 + id, pad_raw{0, 0, 0, PAD_RIGHT}, capture);
    }
    pad_controller(100 + PAD_MAX + 1, pad_raw{0, 0, 0, PAD_SOUTH}, capture);
    EXPECT_EQ(take(), msgs{});
}

// A finger drags the point by its own movement, whatever it touches, and
// fires while it is down; a finger that takes over does not move it.
TEST_F(pad_test, a_finger_drags_the_point_by_its_movement_and_fires_while_down) {
    pad_mouse_move(lp(320, 400), capture);
    take();
    pad_touch(PAD_TOUCH_DOWN, 700, 100, capture);
    EXPECT_EQ(take(), (msgs{{WM_LBUTTONDOWN, lp(320, 400)}}));
    pad_touch(PAD_TOUCH_MOVE, 690, 90, capture);
    pad_touch(PAD_TOUCH_MOVE, 690, 90, capture);
    EXPECT_EQ(take(), (msgs{{WM_MOUSEMOVE, lp(310, 390)}}));
    pad_touch(PAD_TOUCH_DOWN, 100, 500, capture);  // the other finger takes over
    pad_touch(PAD_TOUCH_MOVE, 2000, 500, capture);
    EXPECT_EQ(take(), (msgs{{WM_MOUSEMOVE, lp(639, 390)}})) << "dragged to the edge";
    pad_touch(PAD_TOUCH_MOVE, 1999, 500, capture);
    EXPECT_EQ(take(), (msgs{{WM_MOUSEMOVE, lp(638, 390)}})) << "and straight back";
    pad_touch(PAD_TOUCH_UP, 1999, 500, capture);
    pad_touch(PAD_TOUCH_MOVE, 10, 10, capture);
    EXPECT_EQ(take(), (msgs{{WM_LBUTTONUP, lp(638, 390)}})) << "a lifted finger steers nothing";
}

}  // namespace
