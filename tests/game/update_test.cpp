// SPDX-License-Identifier: GPL-2.0-or-later
// The update's movement, callbacks, culling and compaction, and records
// spawned while it runs.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "res/scroll.h"
#include "tests/support/objects_fixture.h"

namespace {

class update_test : public objects_test {};

TEST_F(update_test, records_leaving_the_picture_are_culled_after_their_move) {
    struct row {
        const char* what;
        int16_t x, y;  // after the move
        int8_t vx, vy;
        bool culled;
    };
    // Every record is 20 x 20.
    const row rows[] = {
        {"above, going up", 100, -21, 0, -1, true},
        {"bottom edge on row 0, going up", 100, -20, 0, -1, false},
        {"above, standing", 100, -50, 0, 0, false},
        {"above, coming down", 100, -50, 0, 1, false},
        {"on row 600, going down", 100, 600, 0, 1, true},
        {"on row 599, going down", 100, 599, 0, 1, false},
        {"below, standing", 100, 700, 0, 0, false},
        {"below, coming up", 100, 700, 0, -1, false},
        {"left, going left", -21, 100, -1, 0, true},
        {"right edge on column 0, going left", -20, 100, -1, 0, false},
        {"left, coming back", -50, 100, 1, 0, false},
        {"on column 640, going right", 640, 100, 1, 0, true},
        {"on column 639, going right", 639, 100, 1, 0, false},
        {"right, coming back", 700, 100, -1, 0, false},
        {"above and going right", 100, -50, 1, 0, false},
        {"just outside the top corner, going up and left", -21, -21, -1, -1, true},
    };
    for (const row& r : rows) {
        fresh();
        game_object* o = still(static_cast<int16_t>(r.x - r.vx),
                               static_cast<int16_t>(r.y - r.vy), 20, 20);
        o->move_mode = MOVE_VELOCITY;
        o->vx = r.vx;
        o->vy = r.vy;
        objects_update();
        EXPECT_EQ(object_count, r.culled ? 0 : 1) << r.what;
        if (!r.culled) {
            EXPECT_EQ(object_pool[0].x, r.x) << r.what;
            EXPECT_EQ(object_pool[0].y, r.y) << r.what;
        }
    }
}

// Culling looks at where a record was after its move and at the speed it
// had then, not at what its callback made of it: one record is sent off the
// top by its callback, the other called back from there.
void send_off_the_top() {
    current_object->y = -50;
    current_object->vy = -1;
    current_object->callback = nullptr;
}
void call_back_in() {
    current_object->y = 100;
    current_object->vy = 0;
    current_object->callback = nullptr;
}

TEST_F(update_test, culling_uses_the_position_and_speed_from_before_the_callback) {
    game_object* leaving = still(100, 100, 20, 20);
    leaving->callback = send_off_the_top;
    leaving->move_mode = MOVE_VELOCITY;
    leaving->x = 1;  // a tag
    game_object* returning = still(100, -50, 20, 20);
    returning->callback = call_back_in;
    returning->move_mode = MOVE_VELOCITY;
    returning->vy = -1;
    returning->x = 2;
    objects_update();
    ASSERT_EQ(object_count, 1);
    EXPECT_EQ(object_pool[0].x, 1);
    EXPECT_EQ(object_pool[0].y, -50);
    objects_update();  // now it is seen above the picture, rising
    EXPECT_EQ(object_count, 0);
}

TEST_F(update_test, background_riders_move_with_layer_0_even_while_it_waits) {
    scroll_layers[0].speed = 2;
    scroll_layers[0].delay = 2;
    scroll_layers[0].delay_left = 2;
    game_object* bunker = spawn(SPAWN_BUNKER, 100, 590);
    game_object* still_one = still(300, 300, 10, 10);
    still_one->vx = 5;  // MOVE_STILL ignores the speed
    objects_update();
    EXPECT_EQ(bunker->y, 592);
    EXPECT_EQ(still_one->x, 300);
    for (int i = 0; i < 3; ++i) objects_update();
    ASSERT_EQ(object_count, 2);
    EXPECT_EQ(object_pool[0].y, 598);
    objects_update();  // on row 600 with vy 1: gone
    EXPECT_EQ(object_count, 1);
}

TEST_F(update_test, compaction_removes_marked_neighbours_and_keeps_the_order) {
    const std::vector<std::vector<int>> marked_sets = {
        {1, 2, 3, 6, 7}, {0, 1}, {0, 1, 2, 3, 4, 5, 6, 7}, {}, {7}, {0, 2, 4, 6}};
    for (const std::vector<int>& marked : marked_sets) {
        fresh();
        for (int16_t i = 0; i < 8; ++i) still(i, 100, 1, 1);  // x is the tag
        for (int i : marked) object_pool[i].callback = object_remove;
        objects_update();
        std::string left, want;
        for (uint16_t i = 0; i < object_count; ++i) {
            left += std::to_string(object_pool[i].x) + " ";
        }
        for (int i = 0; i < 8; ++i) {
            if (std::find(marked.begin(), marked.end(), i) == marked.end()) {
                want += std::to_string(i) + " ";
            }
        }
        EXPECT_EQ(left, want);
    }
}

TEST_F(update_test, countdown_runs_out_before_the_callback_comes) {
    game_object* o = still(100, 100, 1, 1);
    o->callback = object_remove;
    o->countdown = 3;
    for (int i = 0; i < 3; ++i) {
        objects_update();
        ASSERT_EQ(object_count, 1) << "frame " << i + 1;
    }
    EXPECT_EQ(object_pool[0].countdown, 0);
    objects_update();
    EXPECT_EQ(object_count, 0);
}

TEST_F(update_test, spawn_types_without_a_template_give_an_empty_record) {
    for (uint16_t type : {0, 9, 10, 255, 65535}) {
        fresh();
        game_object* o = spawn(type, 100, 100);
        EXPECT_EQ(o->draw_mode, DRAW_NONE) << type;
        EXPECT_EQ(o->hit_class, 0) << type;
        EXPECT_EQ(o->callback, object_remove) << type;
        objects_update();
        EXPECT_EQ(object_count, 0) << type;
    }
}

TEST_F(update_test, the_1025th_spawn_gives_nothing_and_changes_nothing) {
    for (int i = 0; i < 1024; ++i) ASSERT_NE(object_spawn(SPAWN_SHOT), nullptr) << i;
    object_pool[1023].x = 77;
    const game_object last = object_pool[1023];
    EXPECT_EQ(object_spawn(SPAWN_DART), nullptr);
    EXPECT_EQ(object_spawn(SPAWN_BUNKER), nullptr);
    EXPECT_EQ(object_count, 1024);
    EXPECT_EQ(object_pool[1023].x, 77);
    EXPECT_EQ(object_pool[1023].type, last.type);
}

// A spawner at the front of the pool puts a shot where an enemy stands. The
// shot is visited in the same update (moved, and drawn at its new place),
// and the enemy's visit, which comes before the shot's, already meets it.
void spawn_a_shot() {
    game_object* shot = object_spawn(SPAWN_SHOT);
    shot->x = 120;
    shot->y = 150;
    current_object->callback = nullptr;
}

TEST_F(update_test, records_spawned_during_the_update_are_processed_in_it) {
    const bytes image = solid_image(3, 12, 9);
    object_templates[SPAWN_SHOT].sprite = image.data();
    game_object* spawner = still(0, 0, 1, 1);
    spawner->callback = spawn_a_shot;
    game_object* enemy = spawn(SPAWN_DART, 100, 137);  // 140 after its move
    objects_update();
    ASSERT_EQ(object_count, 3);
    EXPECT_EQ(enemy->hp, 1);                   // hurt by the new shot
    EXPECT_EQ(object_pool[2].callback, object_remove);  // now an impact
    EXPECT_EQ(object_pool[2].y, 150 - 18);     // at the shot's place, not moved on

    // Without the enemy, the new shot moves up 12 rows and is drawn there.
    fresh();
    object_templates[SPAWN_SHOT].sprite = image.data();
    still(0, 0, 1, 1)->callback = spawn_a_shot;
    objects_update();
    ASSERT_EQ(object_count, 2);
    EXPECT_EQ(object_pool[1].y, 138);
}

// The burst's generator is the game's own, so that every C library (and the
// browser's) sees the same bursts: the sequence the C standard's example
// generator gives from seed 1.
TEST_F(update_test, the_burst_generator_gives_the_same_sequence_everywhere) {
    const int32_t expected[] = {16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419};
    for (int32_t v : expected) EXPECT_EQ(object_rand(), v);
    objects_reset();
    EXPECT_EQ(object_rand(), expected[0]);
}

TEST_F(update_test, the_bunker_bursts_into_a_bonus_and_32_explosions) {
    scroll_layers[0].speed = 2;
    game_object* bunker = spawn(SPAWN_BUNKER, 200, 100);  // 102 after its move
    EXPECT_EQ(bunker->death_spawn, SPAWN_BONUS);
    EXPECT_EQ(bunker->draw_mode, DRAW_SPRITE);
    bunker->hp = 1;
    spawn(SPAWN_SHOT, 250, 162);  // inside the bunker

    // The speeds come from the generator in pairs, vx first.
    std::vector<int> r;
    for (int i = 0; i < 64; ++i) r.push_back(object_rand());
    object_srand(1);

    objects_update();
    // The bunker's own visit meets the shot: bunker (now empty), shot (an
    // impact), the bonus, 32 explosions. The empty bunker stays until its
    // next update.
    ASSERT_EQ(object_count, 35);
    EXPECT_EQ(bunker->type, TYPE_NONE);
    EXPECT_EQ(bunker->hit_class, 0);
    EXPECT_EQ(bunker->hit_mask, 0);
    const game_object& bonus = object_pool[2];
    EXPECT_EQ(bonus.type, TYPE_BONUS);
    EXPECT_EQ(bonus.x, 200 + 64);
    EXPECT_EQ(bonus.y, 102 + 48 - 1);  // and it rose in this same update
    for (int i = 0; i < 32; ++i) {
        const game_object& xp = object_pool[3 + i];
        const int vx = 8 - (r[2 * i] & 15);
        const int vy = 8 - (r[2 * i + 1] & 15);
        EXPECT_EQ(xp.frames, xp_frames) << i;
        EXPECT_EQ(xp.vx, vx) << i;
        EXPECT_EQ(xp.vy, vy) << i;
        EXPECT_GE(xp.vx, -7);
        EXPECT_LE(xp.vx, 8);
        EXPECT_EQ(xp.x, 200 + 56 + vx) << i;  // spawned and moved at once
        EXPECT_EQ(xp.y, 102 + 56 + vy) << i;
    }
    objects_update();
    EXPECT_EQ(object_count, 33);  // the empty bunker and the impact went
}

TEST_F(update_test, a_bunker_takes_five_shots_or_three_side_shots) {
    for (int16_t shot_hp : {1, 2}) {
        fresh();
        game_object* bunker = spawn(SPAWN_BUNKER, 200, 100);
        int shots = 0;
        while (bunker->type == TYPE_BUNKER && shots < 10) {
            game_object* shot = spawn(SPAWN_SHOT, 250, 150);
            shot->hp = shot_hp;
            ++shots;
            objects_update();
            objects_update();  // the impact goes
        }
        EXPECT_EQ(shots, shot_hp == 1 ? 5 : 3) << "shots of " << shot_hp << " hp";
    }
}

TEST_F(update_test, bunkers_look_their_image_up_at_every_spawn) {
    ASSERT_TRUE(load(object_game()));
    const game_object* a = object_spawn(SPAWN_BUNKER);
    const game_object* b = object_spawn(SPAWN_BUNKER);
    EXPECT_NE(a->sprite, nullptr);
    EXPECT_EQ(a->sprite, hpx_find("BUNK00.HPX"));
    EXPECT_EQ(b->sprite, a->sprite);
    EXPECT_EQ(object_templates[SPAWN_BUNKER].sprite, nullptr);
}

}  // namespace
