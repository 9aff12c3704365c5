// SPDX-License-Identifier: GPL-2.0-or-later
// The player ship and its gun, the enemies' hit flash, and the animation
// of frame lists.

#include <cstring>
#include <vector>

#include "app/clock.h"
#include "app/window.h"
#include "tests/support/objects_fixture.h"

namespace {

class behaviour_test : public objects_test {
protected:
    // The ship as record 0, steered by the given mouse, button held.
    game_object* ship_at(uint32_t mx, uint32_t my) {
        game_object* ship = object_spawn(SPAWN_SHIP);
        mouse_latch_x = mx;
        mouse_latch_y = my;
        mouse_buttons = 1;
        return ship;
    }
    // Runs the ship's callback once, as the update would.
    void control(game_object* ship) {
        current_object = ship;
        player_control();
    }
};

TEST_F(behaviour_test, the_volley_grows_with_the_gun_level) {
    struct shot {
        int16_t x, y;
        int8_t vx, vy;
        int16_t hp;
        bool side;
    };
    const shot centre{324, 182, 0, -12, 1, false};
    const shot left{312, 184, 0, -12, 1, false};
    const shot right{336, 184, 0, -12, 1, false};
    const shot side_left{292, 200, -16, -16, 2, true};
    const shot side_right{308, 200, 16, -16, 2, true};
    const std::vector<std::vector<shot>> volleys = {
        {centre},
        {centre, left},
        {centre, left, right},
        {centre, left, right, side_left, side_right},
    };
    ASSERT_TRUE(load(object_game()));
    const hpx_sprite* side_image = hpx_find("XP05.HPX");
    ASSERT_NE(side_image, nullptr);
    ASSERT_NE(side_image, object_templates[SPAWN_SHOT].sprite);
    for (uint16_t level = 0; level < 4; ++level) {
        object_count = 0;
        next_shot_tick = 0;
        frame_tick = 5;
        gun_level = level;
        game_object* ship = ship_at(300, 200);
        control(ship);
        EXPECT_EQ(ship->x, 300);
        EXPECT_EQ(ship->y, 200);
        const std::vector<shot>& want = volleys[level];
        ASSERT_EQ(object_count, 1 + want.size()) << "gun level " << level;
        for (size_t i = 0; i < want.size(); ++i) {
            const game_object& s = object_pool[1 + i];
            EXPECT_EQ(s.type, TYPE_SHOT);
            EXPECT_EQ(s.x, want[i].x) << level << ":" << i;
            EXPECT_EQ(s.y, want[i].y) << level << ":" << i;
            EXPECT_EQ(s.vx, want[i].vx) << level << ":" << i;
            EXPECT_EQ(s.vy, want[i].vy) << level << ":" << i;
            EXPECT_EQ(s.hp, want[i].hp) << level << ":" << i;
            EXPECT_EQ(s.sprite, want[i].side ? side_image
                                             : object_templates[SPAWN_SHOT].sprite);
        }
        EXPECT_EQ(next_shot_tick, 5u + 32u);
    }
}

// Volleys while the button is held: the first once frame_tick is past
// next_shot_tick, then every 33 ticks. Letting go and pressing again does
// not bring the next one sooner.
TEST_F(behaviour_test, volleys_are_33_ticks_apart_whatever_the_button_does) {
    game_object* ship = ship_at(300, 400);
    std::vector<uint32_t> fired;
    for (uint32_t t = 0; t <= 120; ++t) {
        frame_tick = t;
        mouse_buttons = (t >= 10 && t < 20) || t == 50 ? 0 : 1;
        const uint16_t before = object_count;
        control(ship);
        if (object_count != before) fired.push_back(t);
    }
    EXPECT_EQ(fired, (std::vector<uint32_t>{1, 34, 67, 100}));
}

TEST_F(behaviour_test, the_ship_takes_the_mouse_position_as_16_bit_values) {
    game_object* ship = ship_at(65535, 65000);
    mouse_buttons = 0;
    control(ship);
    EXPECT_EQ(ship->x, -1);
    EXPECT_EQ(ship->y, 65000 - 65536);
    EXPECT_EQ(object_count, 1);  // no button, no shot
}

TEST_F(behaviour_test, a_hit_the_ship_survives_costs_one_gun_level) {
    game_object* ship = object_spawn(SPAWN_SHIP);
    for (uint16_t level : {3, 2, 1, 0}) {
        gun_level = level;
        object_hit(ship);
        EXPECT_EQ(gun_level, level > 0 ? level - 1 : 0);
    }
}

// The hurt image and the normal one alternate while the flash lasts; it ends
// four frames after the hit when the enemy's own visit follows the shot's,
// five when it comes first.
TEST_F(behaviour_test, an_enemy_flashes_for_four_or_five_frames) {
    const bytes normal = solid_image(4, 4, 1);
    const bytes hurt = solid_image(4, 4, 2);
    for (bool enemy_first : {false, true}) {
        fresh();
        object_templates[SPAWN_DART].sprite = normal.data();
        enmy2_frames[0] = hurt.data();
        enmy2_frames[1] = normal.data();
        game_object* enemy = nullptr;
        if (enemy_first) enemy = spawn(SPAWN_DART, 100, 100);
        game_object* shot = spawn(SPAWN_SHOT, 120, 130);
        shot->vy = 0;
        if (!enemy_first) enemy = spawn(SPAWN_DART, 100, 100);
        enemy->vy = 0;

        auto find_enemy = [] {
            for (uint16_t i = 0; i < object_count; ++i) {
                if (object_pool[i].type == TYPE_DART) return &object_pool[i];
            }
            return static_cast<game_object*>(nullptr);
        };
        objects_update();  // the hit
        enemy = find_enemy();
        ASSERT_NE(enemy, nullptr);
        ASSERT_EQ(enemy->hp, 1);
        std::vector<const hpx_sprite*> shown;
        int frames = 0;
        while (enemy->callback == flash_end && frames < 10) {
            // The image the next frame draws, then that frame.
            shown.push_back(enemy->sprite);
            objects_update();
            ++frames;
            enemy = find_enemy();  // the impact ahead of it leaves the pool
            ASSERT_NE(enemy, nullptr);
        }
        EXPECT_EQ(frames, enemy_first ? 5 : 4);
        EXPECT_EQ(enemy->sprite, normal.data());
        EXPECT_EQ(enemy->draw_mode, DRAW_SPRITE);
        for (size_t i = 0; i + 1 < shown.size(); ++i) {
            EXPECT_NE(shown[i], shown[i + 1]) << "frame " << i;
        }
    }
}

TEST_F(behaviour_test, flash_end_leaves_other_types_alone) {
    game_object* shot = object_spawn(SPAWN_SHOT);
    shot->callback = flash_end;
    shot->draw_mode = DRAW_ANIMATED;
    current_object = shot;
    flash_end();
    EXPECT_EQ(shot->callback, flash_end);
    EXPECT_EQ(shot->draw_mode, DRAW_ANIMATED);
}

// Frame lists step once per drawn frame and wrap at their end entry; a
// record on a layer that is never drawn does not animate.
TEST_F(behaviour_test, frame_lists_step_only_when_drawn) {
    const bytes a = solid_image(2, 2, 1), b = solid_image(2, 2, 2), c = solid_image(2, 2, 3);
    const hpx_sprite* list[] = {a.data(), b.data(), c.data(), nullptr};
    game_object* drawn = still(10, 10, 1, 1);
    game_object* hidden = still(20, 20, 1, 1);
    for (game_object* o : {drawn, hidden}) {
        o->draw_mode = DRAW_ANIMATED;
        o->frames = list;
        o->sprite = list[0];
    }
    hidden->layer = 4;
    std::vector<int> frames;
    for (int i = 0; i < 5; ++i) {
        objects_update();
        frames.push_back(drawn->frame);
        EXPECT_EQ(drawn->sprite, list[drawn->frame]);
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 0, 1, 2}));
    EXPECT_EQ(hidden->frame, 0);
    EXPECT_EQ(hidden->sprite, list[0]);
}

// An explosion plays its 16 frames and is gone in the 17th update.
TEST_F(behaviour_test, an_explosion_plays_16_frames) {
    ASSERT_TRUE(load(object_game()));
    ASSERT_NE(object_spawn(SPAWN_EXPLOSION), nullptr);
    std::vector<const hpx_sprite*> shown;
    while (object_count == 1 && shown.size() < 20) {
        shown.push_back(object_pool[0].sprite);
        objects_update();
    }
    ASSERT_EQ(shown.size(), 17u);
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(shown[i], xp_frames[i]) << i;
        EXPECT_NE(shown[i], nullptr) << i;
    }
    EXPECT_NE(shown[2], shown[1]);
}

}  // namespace

namespace {

// Each enemy type flashes with its own frame list and gets its own image
// back when the flash ends.
TEST_F(behaviour_test, each_enemy_type_flashes_with_its_own_images) {
    ASSERT_TRUE(load(object_game()));
    struct row {
        uint16_t type;
        const char* hurt;
        const char* normal;
        const hpx_sprite* const* frames;
    };
    const row rows[] = {
        {SPAWN_DART, "ENMY21.HPX", "ENMY2.HPX", enmy2_frames},
        {SPAWN_SAUCER, "ENMY31.HPX", "ENMY3.HPX", enmy3_frames},
    };
    for (const row& r : rows) {
        object_count = 0;
        game_object* enemy = object_spawn(r.type);
        enemy->hp = 2;
        object_hit(enemy);
        EXPECT_EQ(enemy->frames, r.frames) << r.type;
        EXPECT_EQ(enemy->sprite, hpx_find(r.hurt)) << r.type;
        EXPECT_EQ(enemy->callback, flash_end);
        EXPECT_EQ(enemy->countdown, 4);
        current_object = enemy;
        flash_end();
        EXPECT_EQ(enemy->sprite, hpx_find(r.normal)) << r.type;
        EXPECT_EQ(enemy->draw_mode, DRAW_SPRITE);
        EXPECT_EQ(enemy->callback, nullptr);
    }
}

// With the pool full, the gun, a bunker's burst and an enemy's death spawn
// go without their new objects, and no record is touched.
TEST_F(behaviour_test, a_full_pool_leaves_every_record_alone) {
    ASSERT_TRUE(load(object_game()));
    gun_level = 3;
    frame_tick = 100;
    game_object* ship = ship_at(300, 200);
    game_object* bunker = spawn(SPAWN_BUNKER, 100, 100);
    game_object* enemy = spawn(SPAWN_DART, 400, 100);
    enemy->death_spawn = SPAWN_BONUS;
    while (object_count < OBJECT_POOL_SIZE) still(0, 0, 1, 1)->x = 123;
    const game_object last = object_pool[OBJECT_POOL_SIZE - 1];

    control(ship);
    object_destroy(bunker);
    object_destroy(enemy);
    EXPECT_EQ(object_count, OBJECT_POOL_SIZE);
    EXPECT_EQ(std::memcmp(&object_pool[OBJECT_POOL_SIZE - 1], &last, sizeof last), 0);
    EXPECT_EQ(next_shot_tick, 132u);  // the volley counted, though it had no room
    EXPECT_EQ(enemy->frames, xp_frames);
    for (int i = 0; i < 40; ++i) objects_update();  // and the pool lives on
    EXPECT_LE(object_count, OBJECT_POOL_SIZE);
}

}  // namespace
