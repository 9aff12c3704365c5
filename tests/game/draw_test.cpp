// SPDX-License-Identifier: GPL-2.0-or-later
// Drawing the objects in their layers, and the images that sprites_init
// finds for them, missing and damaged ones included.

#include <string>
#include <vector>

#include "app/clock.h"
#include "app/window.h"
#include "tests/support/objects_fixture.h"

namespace {

class draw_test : public objects_test {};

// Records placed with 8-pixel offsets from (100, 100), each 40 x 40 in its
// own colour; later records in the pool first get the lower layers.
TEST_F(draw_test, layers_go_bottom_up_and_older_records_first) {
    struct row {
        uint16_t layer;
        uint8_t colour;
    };
    const row rows[] = {{3, 13}, {2, 12}, {1, 11}, {0, 10}, {1, 21}};
    std::vector<bytes> images;
    for (const row& r : rows) images.push_back(solid_image(40, 40, r.colour));
    for (size_t i = 0; i < std::size(rows); ++i) {
        game_object* o = still(static_cast<int16_t>(100 + 8 * i),
                               static_cast<int16_t>(100 + 8 * i), 1, 1);
        o->layer = rows[i].layer;
        o->draw_mode = DRAW_SPRITE;
        o->sprite = images[i].data();
    }
    objects_update();
    EXPECT_EQ(pixel(100, 100), 13);  // only layer 3 reaches here
    EXPECT_EQ(pixel(135, 135), 13);  // all five: layer 3 is on top
    EXPECT_EQ(pixel(145, 145), 12);  // layers 2, 1, 0 and the second 1
    EXPECT_EQ(pixel(155, 155), 21);  // layers 1, 0, 1: the younger 1 wins
    EXPECT_EQ(pixel(165, 165), 21);
    EXPECT_EQ(pixel(160, 126), 10);  // layer 0 alone
    EXPECT_EQ(pixel(99, 99), 0);
}

TEST_F(draw_test, only_draw_modes_1_and_2_on_layers_0_to_3_are_drawn) {
    const bytes image = solid_image(10, 10, 7);
    struct row {
        uint16_t layer;
        uint8_t draw_mode;
        bool with_sprite;
        bool drawn;
    };
    const row rows[] = {
        {0, DRAW_SPRITE, true, true},    {3, DRAW_ANIMATED, true, true},
        {0, DRAW_NONE, true, false},     {0, 3, true, false},  // any other mode
        {4, DRAW_SPRITE, true, false},   {9, DRAW_ANIMATED, true, false},
        {2, DRAW_SPRITE, false, false},  {2, DRAW_ANIMATED, false, false},
    };
    for (const row& r : rows) {
        fresh();
        const hpx_sprite* list[] = {image.data(), nullptr};
        game_object* o = still(50, 60, 10, 10);
        o->layer = r.layer;
        o->draw_mode = r.draw_mode;
        o->frames = list;
        o->sprite = r.with_sprite ? image.data() : nullptr;
        objects_update();
        EXPECT_EQ(pixel(55, 65), r.drawn ? 7 : 0)
            << "layer " << r.layer << ", mode " << int{r.draw_mode};
    }
}

// The ship's first volley: the shot spawned at (mx + 24, my - 18) is moved
// up 12 rows and drawn there in the same frame, over the ship's layer
// below it.
TEST_F(draw_test, a_new_shot_is_drawn_where_it_moved_to_in_its_first_frame) {
    ASSERT_TRUE(load(object_game()));
    mouse_buttons = 1;
    mouse_latch_x = 200;
    mouse_latch_y = 400;
    frame_tick = 1;
    object_spawn(SPAWN_SHIP);
    objects_update();
    ASSERT_EQ(object_count, 2);
    EXPECT_EQ(object_pool[1].y, 400 - 18 - 12);
    EXPECT_EQ(pixel(224, 370), C_SHOT);
    EXPECT_EQ(pixel(226, 381), C_SHOT);
    EXPECT_EQ(pixel(224, 369), 0);
    EXPECT_EQ(pixel(227, 375), 0);
    EXPECT_EQ(pixel(200, 400), C_SHIP);  // the ship, at the mouse
}

// Each template gets its image from the archive, and each frame list its
// images in order.
TEST_F(draw_test, sprites_init_fills_templates_and_frame_lists) {
    ASSERT_TRUE(load(object_game()));
    struct row {
        uint16_t slot;
        const char* name;
    };
    const row rows[] = {
        {SPAWN_SHIP, "FLY1.HPX"},       {SPAWN_SHOT, "SHOT1.HPX"},
        {SPAWN_DART, "ENMY2.HPX"},    {SPAWN_SAUCER, "ENMY3.HPX"},
        {SPAWN_EXPLOSION, "XP01.HPX"},  {SPAWN_BONUS, "BONUS_1.HPX"},
        {SPAWN_LOGO, "NUR_LOGO.HPX"},   {TEMPLATE_IMPACT, "XP00.HPX"},
    };
    for (const row& r : rows) {
        EXPECT_NE(object_templates[r.slot].sprite, nullptr) << r.name;
        EXPECT_EQ(object_templates[r.slot].sprite, hpx_find(r.name)) << r.name;
    }
    EXPECT_EQ(object_templates[SPAWN_EMPTY].sprite, nullptr);
    EXPECT_EQ(object_templates[SPAWN_BUNKER].sprite, nullptr);  // per spawn
    for (int i = 0; i < 16; ++i) {
        const std::string name = "XP0" + std::to_string(i / 2 + 1) + ".HPX";
        EXPECT_EQ(xp_frames[i], hpx_find(name.c_str())) << i;
        EXPECT_NE(xp_frames[i], nullptr) << i;
    }
    EXPECT_EQ(xp_frames[16], nullptr);
    EXPECT_EQ(enmy2_frames[0], hpx_find("ENMY21.HPX"));
    EXPECT_EQ(enmy2_frames[1], hpx_find("ENMY2.HPX"));
    EXPECT_EQ(enmy3_frames[0], hpx_find("ENMY31.HPX"));
    EXPECT_EQ(enmy3_frames[1], hpx_find("ENMY3.HPX"));
    EXPECT_NE(enmy3_frames[1], nullptr);
}

// Archives without an image, or with a damaged one: the game goes on, the
// record is not drawn, and a frame list ends where its image is missing.
TEST_F(draw_test, missing_or_damaged_images_are_not_drawn) {
    auto without = [](const std::string& name, bool damage) {
        std::vector<archive_item> items = object_game();
        for (archive_item& it : items) {
            if (it.name != name) continue;
            if (damage) {
                it.data.resize(it.data.size() - 3);  // the last row runs off
            } else {
                it.name = "GONE.HPX";
            }
        }
        return items;
    };
    for (bool damage : {false, true}) {
        fresh();
        ASSERT_TRUE(load(without("XP03.HPX", damage)));
        EXPECT_NE(xp_frames[3], nullptr);
        for (int i = 4; i <= 16; ++i) EXPECT_EQ(xp_frames[i], nullptr) << i;
        // The explosion cycles through the four images it has.
        game_object* xp = spawn(SPAWN_EXPLOSION, 100, 100);
        std::vector<int> frames;
        for (int i = 0; i < 6; ++i) {
            objects_update();
            frames.push_back(xp->frame);
        }
        EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 0, 1, 2}));

        fresh();
        ASSERT_TRUE(load(without("FLY1.HPX", damage)));
        EXPECT_EQ(object_templates[SPAWN_SHIP].sprite, nullptr);
        spawn(SPAWN_SHIP, 0, 0);
        objects_update();
        EXPECT_EQ(pixel(10, 10), 0) << "damaged " << damage;

        // Without its hurt image an enemy is invisible during its flash
        // and comes back after it.
        fresh();
        ASSERT_TRUE(load(without("ENMY21.HPX", damage)));
        EXPECT_EQ(enmy2_frames[0], nullptr);
        EXPECT_EQ(enmy2_frames[1], nullptr);
        game_object* enemy = spawn(SPAWN_DART, 100, 100);
        enemy->vy = 0;
        object_hit(enemy);
        for (int i = 0; i < 4; ++i) {
            clear_screen();
            objects_update();
            EXPECT_EQ(pixel(110, 110), 0) << "flash frame " << i;
        }
        objects_update();
        EXPECT_EQ(pixel(110, 110), C_ENMY2);
    }
}

}  // namespace
