// SPDX-License-Identifier: GPL-2.0-or-later
// The checkpoint hash covers what decides the rest of the game: each piece
// changed alone changes it, and put back gives it again.

#include <functional>

#include "app/app.h"
#include "app/checkpoint.h"
#include "game/objects.h"
#include "res/level.h"
#include "res/scroll.h"
#include "tests/support/harness.h"
#include "tests/support/objects_fixture.h"
#include "video/display.h"

namespace {

// Runs the object game on the simulated platform and, inside one frame callback, nudges one piece
// of state at a time to see the hash react. A table pairs each piece with a function that both
// changes it and puts it back, so one loop checks every row against a single base hash.
class checkpoint_test : public game_test {};

TEST_F(checkpoint_test, every_piece_of_the_game_state_is_in_the_hash) {
    install(object_game());
    sim_set_frame_limit(40);
    sim_post_at(2, sim_mouse_move(200, 300));
    sim_post_at(3, sim_message(WM_LBUTTONDOWN, 1));
    // The checks sit in a callback that returns early on every pass but 30, so a run that ended
    // sooner would check nothing; this flag, tested after the run, rules that out.
    bool ran = false;
    sim_on_frame([&](uint32_t pass) {
        if (pass != 30) return;
        ran = true;
        ASSERT_GE(object_count, 2u) << "the ship and at least one more";
        const uint64_t base = checkpoint_hash();
        EXPECT_EQ(checkpoint_hash(), base);
        struct row {
            const char* what;
            std::function<void(int)> change;  // +1, then -1 to put it back
        };
        // The first index, 4 + 640 * 300 + 17 = 192021, skips the 4 size bytes and lands on x 17
        // of row 300. The callback and the sprite choose by the sign of d instead of adding it, so
        // their put-back is right only while slot 0 is the ship.
        const row rows[] = {
            {"a pixel of v_screen", [](int d) { v_screen[4 + 640 * 300 + 17] += d; }},
            {"the last pixel of v_screen", [](int d) { v_screen[V_SCREEN_SIZE - 1] += d; }},
            {"the pool's count", [](int d) { object_count += d; }},
            {"an object's place", [](int d) { object_pool[1].y += d; }},
            {"an object's hit points", [](int d) { object_pool[0].hp += d; }},
            {"an object's countdown", [](int d) { object_pool[1].countdown += d; }},
            {"an object's frame", [](int d) { object_pool[1].frame += d; }},
            {"an object's callback",
             [](int d) { object_pool[0].callback = d > 0 ? object_remove : player_control; }},
            {"an object's sprite",
             [](int d) { object_pool[0].sprite = d > 0 ? nullptr : object_templates[SPAWN_SHIP].sprite; }},
            {"a layer's position", [](int d) { scroll_layers[0].pos += d; }},
            {"a layer's delay", [](int d) { scroll_layers[1].delay_left += d; }},
            {"the wave cursor", [](int d) { wave_cursor += d; }},
            {"frame_tick", [](int d) { frame_tick += d; }},
            {"label_due", [](int d) { label_due += d; }},
            {"the gun", [](int d) { gun_level += d; }},
            {"the gun's next shot", [](int d) { next_shot_tick += d; }},
            {"the burst's generator", [](int d) { object_srand(object_rand_state() + d); }},
            {"player_deaths", [](int d) { player_deaths += d; }},
            {"the mouse", [](int d) { mouse_x += d; }},
            {"the latched mouse", [](int d) { mouse_latch_y += d; }},
            {"the buttons", [](int d) { mouse_buttons += d; }},
        };
        for (const row& r : rows) {
            r.change(+1);
            EXPECT_NE(checkpoint_hash(), base) << r.what;
            // A piece left changed would spoil the comparison of every later row, and the rest of
            // the run.
            r.change(-1);
            EXPECT_EQ(checkpoint_hash(), base) << r.what;
        }
    });
    EXPECT_EQ(sim_run(), 0);
    EXPECT_TRUE(ran);
}

}  // namespace
