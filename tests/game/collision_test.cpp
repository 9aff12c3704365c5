// SPDX-License-Identifier: GPL-2.0-or-later
// Collisions: the strict overlap test, which pairs of objects meet, and the
// exchange of damage with its reactions.

#include <string>

#include "core/state.h"
#include "tests/support/objects_fixture.h"

namespace {

struct rect {
    int16_t x, y, w, h;
};

// Two still records: the first tests the second's class. A collision shows
// as the second losing the first's one hit point.
class collision_test : public objects_test {
protected:
    bool collide(const rect& a, const rect& b, uint8_t mask = HIT_BY_SHOT,
                 uint8_t cls = HIT_BY_SHOT);
};

bool collision_test::collide(const rect& a, const rect& b, uint8_t mask,
                             uint8_t cls) {
    fresh();
    game_object* p = object_spawn(SPAWN_EMPTY);
    game_object* q = object_spawn(SPAWN_EMPTY);
    const rect* rs[] = {&a, &b};
    game_object* objs[] = {p, q};
    for (int i = 0; i < 2; ++i) {
        objs[i]->callback = nullptr;
        objs[i]->move_mode = MOVE_STILL;
        objs[i]->x = rs[i]->x;
        objs[i]->y = rs[i]->y;
        objs[i]->w = rs[i]->w;
        objs[i]->h = rs[i]->h;
        objs[i]->hit_class = HIT_BY_ENEMY;
    }
    p->hit_mask = mask;
    q->hit_class = cls;
    p->hp = 1;
    q->hp = 5;
    objects_update();
    return object_pool[1].hp == 4;
}

TEST_F(collision_test, rectangles_must_cross_strictly_in_both_directions) {
    struct row {
        const char* what;
        rect a, b;
        bool hit;
    };
    const row rows[] = {
        {"overlap, second lower right", {10, 10, 20, 20}, {15, 15, 20, 20}, true},
        {"overlap, second upper left", {15, 15, 20, 20}, {10, 10, 20, 20}, true},
        {"one pixel in common", {10, 10, 20, 20}, {29, 29, 20, 20}, true},
        {"equal x", {10, 10, 20, 20}, {10, 15, 20, 20}, false},
        {"equal y", {10, 10, 20, 20}, {15, 10, 20, 20}, false},
        {"same rectangle", {10, 10, 20, 20}, {10, 10, 20, 20}, false},
        {"touching on the right", {10, 10, 20, 20}, {30, 15, 20, 20}, false},
        {"touching below", {10, 10, 20, 20}, {15, 30, 20, 20}, false},
        {"touching on the left", {30, 15, 20, 20}, {10, 10, 20, 20}, false},
        {"apart", {10, 10, 20, 20}, {100, 100, 20, 20}, false},
        {"second inside the first", {10, 10, 100, 100}, {20, 20, 10, 10}, true},
        {"first inside the second", {20, 20, 10, 10}, {10, 10, 100, 100}, true},
        {"inside but sharing the left edge", {10, 10, 100, 100}, {10, 20, 10, 10}, false},
        {"inside but sharing the top edge", {10, 10, 100, 100}, {20, 10, 10, 10}, false},
        {"shot through an enemy at equal x", {100, 50, 3, 12}, {100, 40, 42, 76}, false},
        // Sums past 32767 must not wrap.
        {"far right and low", {32000, 32000, 1000, 1000}, {32500, 32500, 10, 10}, true},
        {"negative corners", {-30, -30, 20, 20}, {-20, -20, 20, 20}, true},
    };
    for (const row& r : rows) EXPECT_EQ(collide(r.a, r.b), r.hit) << r.what;
}

TEST_F(collision_test, only_the_first_records_mask_against_the_seconds_class) {
    const rect a{10, 10, 20, 20}, b{15, 15, 20, 20};
    EXPECT_TRUE(collide(a, b, HIT_BY_SHOT | HIT_BY_BONUS, HIT_BY_SHOT));
    EXPECT_FALSE(collide(a, b, HIT_BY_SHIP, HIT_BY_SHOT));  // the second's own mask is not asked
}

// Every pair of spawn types in both pool orders: exactly ship and enemy,
// ship and bonus, shot and enemy, shot and bunker meet.
TEST_F(collision_test, pairs_that_meet_do_so_in_either_pool_order) {
    const uint16_t types[] = {SPAWN_SHIP, SPAWN_SHOT,   SPAWN_DART,
                              SPAWN_SAUCER, SPAWN_BUNKER, SPAWN_BONUS,
                              SPAWN_EXPLOSION, SPAWN_LOGO};
    auto meets = [](uint16_t a, uint16_t b) {
        auto is = [&](uint16_t x, uint16_t y) {
            return (a == x && b == y) || (a == y && b == x);
        };
        for (uint16_t enemy : {SPAWN_DART, SPAWN_SAUCER}) {
            if (is(SPAWN_SHIP, enemy) || is(SPAWN_SHOT, enemy)) return true;
        }
        return is(SPAWN_SHIP, SPAWN_BONUS) || is(SPAWN_SHOT, SPAWN_BUNKER);
    };
    for (uint16_t a : types) {
        for (uint16_t b : types) {
            fresh();
            game_object* p = spawn(a, 100, 100);
            game_object* q = spawn(b, 110, 110);
            for (game_object* o : {p, q}) {
                o->callback = nullptr;
                o->move_mode = MOVE_STILL;
                o->w = o->h = 50;
            }
            const game_object before_p = *p, before_q = *q;
            objects_update();
            const bool changed = object_count != 2 || p->hp != before_p.hp ||
                                 q->hp != before_q.hp || p->type != before_p.type ||
                                 q->type != before_q.type;
            EXPECT_EQ(changed, meets(a, b)) << a << " before " << b;
        }
    }
}

// What a record of an exchange has become after the update.
enum class becomes { survivor, explosion, impact, empty };

struct party {
    uint16_t type;
    int16_t hp;  // as placed
    becomes after;
    int16_t hp_after;  // for a survivor
};

TEST_F(collision_test, damage_goes_both_ways_with_the_old_hit_points) {
    struct row {
        const char* what;
        party first, second;
        uint16_t gun_before, gun_after;
        uint8_t deaths;
    };
    const row rows[] = {
        {"ship and dart", {SPAWN_SHIP, 20, becomes::survivor, 18},
         {SPAWN_DART, 2, becomes::explosion, 0}, 2, 1, 0},
        {"ship with less hp than the enemy", {SPAWN_SHIP, 1, becomes::explosion, 0},
         {SPAWN_DART, 2, becomes::survivor, 1}, 0, 0, 1},
        {"ship and bonus", {SPAWN_SHIP, 20, becomes::survivor, 20},
         {SPAWN_BONUS, 0, becomes::empty, 0}, 1, 2, 0},
        {"bonus at gun level 3", {SPAWN_SHIP, 20, becomes::survivor, 20},
         {SPAWN_BONUS, 0, becomes::empty, 0}, 3, 3, 0},
        {"bonus and ship", {SPAWN_BONUS, 0, becomes::empty, 0},
         {SPAWN_SHIP, 20, becomes::survivor, 20}, 0, 1, 0},
        {"saucer and side shot", {SPAWN_SAUCER, 1, becomes::explosion, 0},
         {SPAWN_SHOT, 2, becomes::survivor, 1}, 0, 0, 0},
        {"side shot and saucer", {SPAWN_SHOT, 2, becomes::survivor, 1},
         {SPAWN_SAUCER, 1, becomes::explosion, 0}, 0, 0, 0},
        // The shot is an impact with 0 hp by the time the enemy is hurt;
        // the enemy still loses the shot's 1.
        {"shot and dart", {SPAWN_SHOT, 1, becomes::impact, 0},
         {SPAWN_DART, 2, becomes::survivor, 1}, 0, 0, 0},
        {"dart and side shot", {SPAWN_DART, 2, becomes::explosion, 0},
         {SPAWN_SHOT, 2, becomes::impact, 0}, 0, 0, 0},
        {"shot and bunker", {SPAWN_SHOT, 1, becomes::impact, 0},
         {SPAWN_BUNKER, 5, becomes::survivor, 4}, 0, 0, 0},
        {"ship and enemy, ship hit at gun level 0",
         {SPAWN_SHIP, 20, becomes::survivor, 18},
         {SPAWN_DART, 2, becomes::explosion, 0}, 0, 0, 0},
    };
    for (const row& r : rows) {
        fresh();
        gun_level = r.gun_before;
        const party* parties[] = {&r.first, &r.second};
        for (int i = 0; i < 2; ++i) {
            // Shots lie inside whatever they meet, without a shared edge.
            const int16_t at = parties[i]->type == SPAWN_SHOT
                                   ? int16_t{205}
                                   : static_cast<int16_t>(200 + 3 * i);
            game_object* o = spawn(parties[i]->type, at, at);
            o->hp = parties[i]->hp;
            o->vx = o->vy = 0;
        }
        objects_update();
        // A second record that became empty is visited after its rewrite
        // and leaves in the same update; the first stays until the next.
        const bool second_gone = r.second.after == becomes::empty;
        ASSERT_EQ(object_count, second_gone ? 1 : 2) << r.what;
        for (int i = 0; i < object_count; ++i) {
            const party& want = *parties[i];
            const game_object& o = object_pool[i];
            const std::string at = std::string(r.what) + ", record " + std::to_string(i);
            switch (want.after) {
            case becomes::survivor:
                EXPECT_EQ(o.type, object_templates[want.type].type) << at;
                EXPECT_EQ(o.hp, want.hp_after) << at;
                break;
            case becomes::explosion:
                EXPECT_EQ(o.frames, xp_frames) << at;
                EXPECT_EQ(o.draw_mode, DRAW_ANIMATED) << at;
                EXPECT_EQ(o.type, TYPE_NONE) << at;
                break;
            case becomes::impact:
                EXPECT_EQ(o.callback, object_remove) << at;
                EXPECT_EQ(o.draw_mode, DRAW_SPRITE) << at;
                EXPECT_EQ(o.frames, nullptr) << at;
                EXPECT_EQ(o.type, TYPE_NONE) << at;
                break;
            case becomes::empty:
                EXPECT_EQ(o.callback, object_remove) << at;
                EXPECT_EQ(o.draw_mode, DRAW_NONE) << at;
                EXPECT_EQ(o.type, TYPE_NONE) << at;
                break;
            }
            EXPECT_NE(o.hit_class, HIT_REMOVE) << at;
            if (want.after != becomes::survivor) {
                EXPECT_EQ(o.hit_class, 0) << at;
            }
        }
        EXPECT_EQ(gun_level, r.gun_after) << r.what;
        EXPECT_EQ(player_deaths, r.deaths) << r.what;
    }
}

TEST_F(collision_test, a_destroyed_shot_becomes_an_impact_and_the_enemy_flashes) {
    game_object* shot = spawn(SPAWN_SHOT, 120, 150);
    game_object* enemy = spawn(SPAWN_DART, 100, 140);
    shot->vy = 0;
    enemy->vy = 0;
    objects_update();
    EXPECT_EQ(shot->x, 102);
    EXPECT_EQ(shot->y, 132);
    EXPECT_EQ(shot->callback, object_remove);
    EXPECT_EQ(shot->countdown, 1);  // its own callback step was before the hit
    EXPECT_EQ(shot->hit_class, 0);
    EXPECT_EQ(enemy->callback, flash_end);
    EXPECT_EQ(enemy->frames, enmy2_frames);
    EXPECT_EQ(enemy->countdown, 3);  // already counted in its own visit
    objects_update();                // the impact's countdown runs out
    objects_update();
    EXPECT_EQ(object_count, 1);
    EXPECT_EQ(object_pool[0].type, TYPE_DART);
}

TEST_F(collision_test, the_ship_collides_where_it_stood_before_following_the_mouse) {
    game_object* ship = spawn(SPAWN_SHIP, 100, 100);
    game_object* enemy = spawn(SPAWN_DART, 120, 120);
    enemy->vy = 0;
    // player_control moves the ship to the mouse at (0, 0) before the test.
    objects_update();
    EXPECT_EQ(ship->x, 0);
    EXPECT_EQ(ship->hp, 18);
    EXPECT_EQ(enemy->type, TYPE_NONE);  // exploded
}

// The ship meets two enemies in one visit: the first destroys it, and the
// second, which meets the explosion it became, destroys it again into an
// empty record. The explosion has 0 hp, so the second enemy is not hurt.
TEST_F(collision_test, a_record_destroyed_in_its_visit_can_be_destroyed_again) {
    game_object* ship = spawn(SPAWN_SHIP, 100, 100);
    game_object* strong = spawn(SPAWN_DART, 110, 110);
    game_object* second = spawn(SPAWN_DART, 120, 120);
    strong->hp = 30;
    strong->vy = second->vy = 0;
    objects_update();
    EXPECT_EQ(player_deaths, 1);
    EXPECT_EQ(ship->callback, object_remove);
    EXPECT_EQ(ship->countdown, 0);  // empty, not an explosion of 16 frames
    EXPECT_EQ(ship->draw_mode, DRAW_NONE);
    EXPECT_EQ(ship->hit_class, 0);
    EXPECT_EQ(strong->hp, 10);
    EXPECT_EQ(strong->callback, flash_end);
    EXPECT_EQ(second->hp, 2);
    EXPECT_EQ(second->callback, nullptr);
    objects_update();  // the empty record goes
    EXPECT_EQ(object_count, 2);
    EXPECT_EQ(object_pool[0].hp, 10);
}

// Each destroyed record leaves its death spawn; the first record's comes
// first in the pool.
TEST_F(collision_test, the_first_record_is_dealt_with_before_the_second) {
    game_object* shot = spawn(SPAWN_SHOT, 120, 150);
    game_object* enemy = spawn(SPAWN_SAUCER, 100, 140);
    shot->vy = 0;
    enemy->vx = enemy->vy = 0;
    shot->death_spawn = SPAWN_BONUS;
    enemy->death_spawn = SPAWN_BUNKER;
    objects_update();
    ASSERT_EQ(object_count, 4);
    EXPECT_EQ(object_pool[2].type, TYPE_BONUS);
    EXPECT_EQ(object_pool[2].x, 120 + 1);  // the shot's centre, 3 >> 1
    EXPECT_EQ(object_pool[2].y, 150 + 6 - 1);  // and then one row up
    EXPECT_EQ(object_pool[3].type, TYPE_BUNKER);
    EXPECT_EQ(object_pool[3].x, 100 + 29);
}

TEST_F(collision_test, an_enemys_explosion_drifts_on_with_its_speed) {
    game_object* enemy = spawn(SPAWN_SAUCER, 100, 140);  // moves by (2, 4)
    game_object* side_shot = spawn(SPAWN_SHOT, 120, 150);
    side_shot->hp = 2;
    side_shot->vy = 0;
    objects_update();
    EXPECT_EQ(enemy->frames, xp_frames);
    EXPECT_EQ(enemy->x, 102);
    EXPECT_EQ(enemy->y, 144);
    EXPECT_EQ(side_shot->hp, 1);
    EXPECT_EQ(side_shot->type, TYPE_SHOT);  // flies on
    objects_update();
    EXPECT_EQ(enemy->x, 104);
    EXPECT_EQ(enemy->y, 148);
}

// An enemy that leaves another enemy behind where it dies: the ship's
// visit goes on to the new one and meets it too.
TEST_F(collision_test, a_record_spawned_during_a_visit_is_met_in_it) {
    game_object* ship = spawn(SPAWN_SHIP, 100, 100);
    game_object* enemy = spawn(SPAWN_DART, 110, 90);
    enemy->vy = 0;
    enemy->death_spawn = SPAWN_DART;  // at (131, 128)
    objects_update();
    EXPECT_EQ(ship->hp, 20 - 2 - 2);
    ASSERT_EQ(object_count, 3);
    EXPECT_EQ(object_pool[2].x, 131);
    EXPECT_EQ(object_pool[2].frames, xp_frames);  // destroyed as well
}

TEST_F(collision_test, records_with_no_hit_points_do_nothing_to_each_other) {
    game_object* a = still(10, 10, 20, 20);
    game_object* b = still(15, 15, 20, 20);
    a->hit_mask = HIT_BY_SHOT;
    a->hit_class = HIT_BY_ENEMY;
    b->hit_class = HIT_BY_SHOT;
    a->type = b->type = TYPE_SHOT;  // would become impacts if destroyed
    objects_update();
    EXPECT_EQ(a->type, TYPE_SHOT);
    EXPECT_EQ(b->type, TYPE_SHOT);
}

}  // namespace
