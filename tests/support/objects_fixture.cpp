// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/objects_fixture.h"

#include <algorithm>

#include "app/app.h"
#include "res/rhf.h"
#include "video/display.h"
#include "video/sprite.h"

namespace {

// A solid image the size of a template's collision rectangle.
bytes sized_as(uint16_t type, uint8_t colour) {
    // The size is read from the template, so the images follow any change to the collision
    // rectangles.
    const object_template& t = object_templates[type];
    return solid_image(static_cast<uint16_t>(t.w), static_cast<uint16_t>(t.h), colour);
}

}  // namespace

std::vector<archive_item> object_images() {
    std::vector<archive_item> items = {
        {"FLY1.HPX", sized_as(SPAWN_SHIP, C_SHIP)},
        {"SHOT1.HPX", sized_as(SPAWN_SHOT, C_SHOT)},
        {"ENMY2.HPX", sized_as(SPAWN_DART, C_ENMY2)},
        {"ENMY21.HPX", sized_as(SPAWN_DART, C_ENMY21)},
        {"ENMY3.HPX", sized_as(SPAWN_SAUCER, C_ENMY3)},
        {"ENMY31.HPX", sized_as(SPAWN_SAUCER, C_ENMY31)},
        {"XP00.HPX", solid_image(40, 40, C_XP00)},
        {"BUNK00.HPX", sized_as(SPAWN_BUNKER, C_BUNKER)},
        {"BONUS_1.HPX", sized_as(SPAWN_BONUS, C_BONUS)},
        {"NUR_LOGO.HPX", sized_as(SPAWN_LOGO, C_LOGO)},
    };
    for (uint8_t i = 0; i < 8; ++i) {
        // The names count from 1 and the colours from C_XP01: i = 0 gives XP01.HPX, i = 7 gives
        // XP08.HPX in C_XP08.
        const std::string name = "XP0" + std::to_string(i + 1) + ".HPX";
        items.push_back({name, solid_image(16, 16, static_cast<uint8_t>(C_XP01 + i))});
    }
    return items;
}

std::vector<archive_item> object_game() {
    // Starting from the minimal game keeps the palette ahead of the images.
    std::vector<archive_item> items = minimal_game();
    for (archive_item& it : object_images()) items.push_back(std::move(it));
    return items;
}

void objects_test::SetUp() {
    game_test::SetUp();
    fresh();
}

void objects_test::fresh() {
    tav_reset();
    // The buffer gets its full size before its address is handed over, because assign may move the
    // storage.
    screen.assign(V_SCREEN_SIZE, 0);
    v_screen_attach(screen.data());
}

bool objects_test::load(const std::vector<archive_item>& items) {
    install(items);
    // The two results read in opposite ways: 0 is failure from rhf_open but success from rhf_load.
    // The sprites are set up only after both succeed.
    if (rhf_open() == 0 || rhf_load() != 0) return false;
    sprites_init();
    return true;
}

game_object* objects_test::still(int16_t x, int16_t y, int16_t w, int16_t h) {
    // The spawn fills in the record first, so the values below must be set after it to take
    // effect.
    game_object* obj = object_spawn(SPAWN_EMPTY);
    obj->callback = nullptr;
    obj->move_mode = MOVE_STILL;
    obj->x = x;
    obj->y = y;
    obj->w = w;
    obj->h = h;
    return obj;
}

game_object* objects_test::spawn(uint16_t type, int16_t x, int16_t y) {
    game_object* obj = object_spawn(type);
    obj->x = x;
    obj->y = y;
    return obj;
}

void objects_test::clear_screen() {
    // Pixels start after 4 leading bytes, which are left untouched.
    std::fill(screen.begin() + 4, screen.end(), uint8_t{0});
}

uint8_t objects_test::pixel(int32_t x, int32_t y) const {
    // Rows are 640 bytes wide: column 10 of row 2 is at 4 + 1280 + 10 = 1294.
    return screen[4 + static_cast<size_t>(y) * 640 + static_cast<size_t>(x)];
}

uint8_t shown_pixel(int32_t x, int32_t y) {
    // Column 0 of v_screen stands at column 80 of the simulated screen, whose rows are sim_pitch()
    // apart.
    return sim_screen()[y * sim_pitch() + 80 + x];
}
