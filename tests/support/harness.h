// SPDX-License-Identifier: GPL-2.0-or-later
// What every test of the game stands on: a fresh game and platform for each
// test, run in a folder of its own, and small archives built on the spot.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sim/sim.h"
#include "tests/support/bytes.h"
#include "tests/support/images.h"

// What a start-up needs to reach the frame loop: palette first, the level
// (minimal_level) and its tile.
std::vector<archive_item> minimal_game();

// Each test gets a new empty current folder and a game and platform in
// their start-up state.
class game_test : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes nur.rhf into the test's folder, and a silent output.vrk
    // unless the folder has one.
    void install(const std::vector<archive_item>& items,
                 const archive_layout& layout = {});
    std::string folder;
    std::string previous;
};

// The titles and texts of the recorded boxes, as "TITLE: TEXT".
std::vector<std::string> box_lines();
