// SPDX-License-Identifier: GPL-2.0-or-later
// What the tests of the game objects stand on: a v_screen of their own,
// records placed by hand, and an archive with every object image, each
// image one solid colour so that a frame shows which object lies where.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/objects.h"
#include "tests/support/harness.h"
#include "tests/support/level_fixture.h"

// The colour of each object image in object_images().
enum image_colour : uint8_t {
    C_TILE = 3,  // minimal_game's tile
    C_SHIP = 40,
    C_SHOT,
    C_ENMY2,
    C_ENMY21,
    C_ENMY3,
    C_ENMY31,
    C_XP00,
    C_XP01,  // XP01 to XP08 follow in order
    C_XP08 = C_XP01 + 7,
    C_BUNKER,
    C_BONUS,
    C_LOGO,
};

// Every image the objects look up, sized as its object's rectangle.
std::vector<archive_item> object_images();
// minimal_game() and object_images(), with the palette first.
std::vector<archive_item> object_game();

class objects_test : public game_test {
protected:
    void SetUp() override;
    // Everything back to start-up, but with this test's v_screen, so that a
    // table of cases can start each row afresh.
    void fresh();
    // Writes the archive, loads it and runs sprites_init, the way start-up
    // does; false when the archive did not load.
    bool load(const std::vector<archive_item>& items);
    // A record that stands still, never calls back and is not drawn.
    game_object* still(int16_t x, int16_t y, int16_t w, int16_t h);
    // A record of a spawn type at a position.
    game_object* spawn(uint16_t type, int16_t x, int16_t y);
    // Every pixel of v_screen back to 0.
    void clear_screen();
    // The pixel of v_screen at a column and row.
    uint8_t pixel(int32_t x, int32_t y) const;
    std::vector<uint8_t> screen;
};

// The pixel at a column and row of v_screen, as the sim's screen shows it.
uint8_t shown_pixel(int32_t x, int32_t y);
