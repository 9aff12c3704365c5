// SPDX-License-Identifier: GPL-2.0-or-later
// Whole games on the simulated platform: the title logo, an enemy shot
// down, a bunker burst and its bonus, and the ship's end. The sim_on_frame
// hook sees each pass after its objects were drawn and presented.

#include <functional>
#include <string>
#include <vector>

#include "core/state.h"
#include "res/scroll.h"
#include "tests/support/objects_fixture.h"

namespace {

class scenario_test : public game_test {
protected:
    void SetUp() override {
        game_test::SetUp();
        install(object_game());
    }
    int32_t run(uint32_t passes) {
        sim_set_frame_limit(passes);
        return sim_run();
    }
};

const game_object* find(const std::function<bool(const game_object&)>& is) {
    for (uint16_t i = 0; i < object_count; ++i) {
        if (is(object_pool[i])) return &object_pool[i];
    }
    return nullptr;
}

uint32_t count(const std::function<bool(const game_object&)>& is) {
    uint32_t n = 0;
    for (uint16_t i = 0; i < object_count; ++i) n += is(object_pool[i]);
    return n;
}

bool is_logo(const game_object& o) { return o.w == 309 && o.h == 197; }
bool is_shot(const game_object& o) { return o.type == TYPE_SHOT; }
bool is_explosion(const game_object& o) {
    return o.frames == xp_frames && o.callback == object_remove;
}

// Counting the first pass as frame 1: still up to 301, rising from 302,
// gone in 563.
TEST_F(scenario_test, the_title_logo_waits_rises_and_leaves) {
    std::vector<int32_t> y(600, 9999);  // 9999: no logo in that pass
    std::vector<uint8_t> top_row(600), bottom_row(600);
    sim_on_frame([&](uint32_t pass) {
        const game_object* logo = find(is_logo);
        if (logo) y[pass] = logo->y;
        top_row[pass] = shown_pixel(200, 64);
        bottom_row[pass] = shown_pixel(200, 260);
    });
    EXPECT_EQ(run(570), 0);
    for (uint32_t pass = 1; pass <= 301; ++pass) ASSERT_EQ(y[pass], 64) << pass;
    for (uint32_t pass = 302; pass <= 562; ++pass) {
        ASSERT_EQ(y[pass], 64 - int32_t(pass - 301)) << pass;
    }
    EXPECT_EQ(y[562], -197);  // its bottom edge on row 0: still kept
    for (uint32_t pass = 563; pass <= 570; ++pass) EXPECT_EQ(y[pass], 9999) << pass;

    EXPECT_EQ(top_row[1], C_LOGO);
    EXPECT_EQ(bottom_row[301], C_LOGO);  // rows 64 to 260
    EXPECT_NE(bottom_row[302], C_LOGO);  // now rows 63 to 259
    EXPECT_EQ(top_row[302], C_LOGO);
    EXPECT_EQ(top_row[497], C_LOGO);  // its bottom row is row 64
    EXPECT_NE(top_row[498], C_LOGO);
}

// The ship sits at (20, 500) with the button held, left of the title logo;
// an enemy comes down the shots' column. The first shot makes it flash,
// the second destroys it.
TEST_F(scenario_test, two_shots_destroy_a_type_3_enemy_with_a_flash_between) {
    sim_post_at(1, sim_mouse_move(20, 500));
    sim_post_at(2, sim_message(WM_LBUTTONDOWN));
    enum phase { none, whole, flashing, flashed, exploded, gone };
    std::vector<phase> phases;
    std::vector<uint8_t> flash_colours;
    int16_t last_x = 0, last_y = 0;
    uint8_t explosion_colour = 0;
    sim_on_frame([&](uint32_t pass) {
        if (pass == 5) {
            game_object* e = object_spawn(SPAWN_DART);
            ASSERT_NE(e, nullptr);
            e->x = 30;
            e->y = 0;
        }
        if (pass <= 5) {
                return;
        }
        const game_object* e = find([](const game_object& o) { return o.type == TYPE_DART; });
        phase now = gone;
        if (e) {
            last_x = e->x;
            last_y = e->y;
            // High on the enemy, where no impact of a shot reaches.
            const uint8_t centre = shown_pixel(e->x + 21, e->y + 10);
            if (e->draw_mode == DRAW_ANIMATED) {
                now = flashing;
                flash_colours.push_back(centre);
            } else {
                now = e->hp == 2 ? whole : flashed;
                EXPECT_EQ(centre, C_ENMY2) << pass;
            }
        } else if (find([&](const game_object& o) {
                       return is_explosion(o) && o.x == last_x;
                   })) {
            now = exploded;
            if (!explosion_colour) explosion_colour = shown_pixel(last_x + 4, last_y + 4);
        }
        if (phases.empty() || phases.back() != now) phases.push_back(now);
    });
    EXPECT_EQ(run(120), 0);
    EXPECT_EQ(phases, (std::vector<phase>{whole, flashing, flashed, exploded, gone}));
    // Hurt and normal images alternate, starting with the hurt one.
    ASSERT_GE(flash_colours.size(), 4u);
    for (size_t i = 0; i < flash_colours.size(); ++i) {
        EXPECT_EQ(flash_colours[i], i % 2 == 0 ? C_ENMY21 : C_ENMY2) << i;
    }
    EXPECT_GE(explosion_colour, C_XP01);
    EXPECT_LE(explosion_colour, C_XP08);
}

// A bunker rides down under the shots. Five shots burst it into 32
// explosions and a bonus; the ship flies onto the bonus and its gun goes
// up a level, so the next volley has two shots.
TEST_F(scenario_test, a_bunker_takes_five_shots_and_leaves_a_bonus_for_the_gun) {
    sim_post_at(1, sim_mouse_move(20, 500));
    sim_post_at(2, sim_message(WM_LBUTTONDOWN));
    std::vector<int16_t> bunker_hp;
    uint32_t burst_pass = 0, taken_pass = 0;
    uint32_t explosions = 0;
    int16_t bx = 0, by = 0;
    uint8_t corner = 0;
    std::vector<uint32_t> volley_sizes;
    sim_on_frame([&](uint32_t pass) {
        if (pass == 1) {
            game_object* b = object_spawn(SPAWN_BUNKER);
            ASSERT_NE(b, nullptr);
            b->x = 0;
            b->y = -40;
        }
        const game_object* b = find([](const game_object& o) { return o.type == TYPE_BUNKER; });
        if (b) {
            if (bunker_hp.empty() || bunker_hp.back() != b->hp) bunker_hp.push_back(b->hp);
            bx = b->x;
            by = b->y;
            if (pass > 1 && by >= 0) {
                EXPECT_EQ(shown_pixel(bx + 2, by + 2), C_BUNKER) << pass;
            }
        } else if (!burst_pass) {
            burst_pass = pass;
            explosions = count(is_explosion);
            corner = shown_pixel(bx + 2, by + 2 + 2);
            const game_object* bonus = find([](const game_object& o) { return o.type == TYPE_BONUS; });
            ASSERT_NE(bonus, nullptr);
            EXPECT_EQ(bonus->x, bx + 64);
            // Over the bonus, centre on centre.
            sim_post(sim_mouse_move(static_cast<uint32_t>(bonus->x - 12),
                                    static_cast<uint32_t>(bonus->y - 12)));
        }
        if (burst_pass && !taken_pass && gun_level == 1) taken_pass = pass;
        // A volley's shots, in their first frame, lie 28 to 30 rows above
        // the ship; older shots are at least 12 rows further up.
        const game_object* ship = find([](const game_object& o) { return o.type == TYPE_SHIP; });
        if (taken_pass && ship) {
            const int32_t top = ship->y;
            const uint32_t fresh = count([top](const game_object& o) {
                return is_shot(o) && o.y >= top - 30 && o.y <= top - 28;
            });
            if (fresh) volley_sizes.push_back(fresh);
        }
    });
    EXPECT_EQ(run(260), 0);
    EXPECT_EQ(bunker_hp, (std::vector<int16_t>{5, 4, 3, 2, 1}));
    ASSERT_NE(burst_pass, 0u);
    EXPECT_EQ(explosions, 32u);
    EXPECT_NE(corner, C_BUNKER);  // the bunker is not drawn once it burst
    EXPECT_EQ(taken_pass, burst_pass + 2);  // moved there, then met it
    EXPECT_EQ(gun_level, 1);
    ASSERT_FALSE(volley_sizes.empty());
    EXPECT_EQ(volley_sizes[0], 2u);
}

// A strong enemy parked on the ship: the ship explodes, the game is over,
// the overlay clears every even row, and the mouse steers nothing more.
TEST_F(scenario_test, the_ship_destroyed_ends_the_game) {
    sim_post_at(1, sim_mouse_move(300, 400));
    sim_post_at(8, sim_mouse_move(100, 100));
    sim_post_at(9, sim_message(WM_LBUTTONDOWN));
    uint32_t over_pass = 0;
    std::vector<uint8_t> even_row, odd_row;
    uint32_t ships_after = 0, shots_after = 0;
    std::vector<uint16_t> delays;
    sim_on_frame([&](uint32_t pass) {
        if (pass == 5) {
            game_object* e = object_spawn(SPAWN_DART);
            ASSERT_NE(e, nullptr);
            e->x = 310;
            e->y = 380;
            e->vy = 0;
            e->hp = 30;
        }
        if (!over_pass && player_deaths) {
            over_pass = pass;
            const game_object& first = object_pool[0];
            EXPECT_TRUE(is_explosion(first));
            EXPECT_EQ(first.x, 300);
            EXPECT_EQ(first.y, 400);
        }
        if (over_pass) {
            even_row.push_back(shown_pixel(330, 390));
            odd_row.push_back(shown_pixel(330, 391));
            ships_after += count([](const game_object& o) { return o.type == TYPE_SHIP; });
            shots_after += count(is_shot);
            delays.push_back(scroll_layers[0].delay);
        }
    });
    EXPECT_EQ(run(40), 0);
    EXPECT_EQ(over_pass, 6u);
    EXPECT_EQ(player_deaths, 1);
    EXPECT_EQ(ships_after, 0u);
    EXPECT_EQ(shots_after, 0u);
    for (size_t i = 0; i < even_row.size(); ++i) {
        EXPECT_EQ(even_row[i], 0) << i;
        EXPECT_TRUE(odd_row[i] == C_ENMY2 || odd_row[i] == C_ENMY21) << i;
        EXPECT_EQ(delays[i], 2) << i;
    }
    // The enemy took the ship's 20 and is left with 10.
    const game_object* e = find([](const game_object& o) { return o.type == TYPE_DART; });
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->hp, 10);
}

}  // namespace
