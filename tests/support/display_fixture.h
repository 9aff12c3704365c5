// SPDX-License-Identifier: GPL-2.0-or-later
// A test of the real SDL game on a virtual X display of its own, 1280 x
// 1024 with no window manager: the display is started before the test and
// the game (when started into `game`) and the display are stopped after it.
// Without Xvfb or xdotool the test is skipped, saying why.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/harness.h"
#include "tests/support/process.h"
#include "tests/support/xvfb.h"

class display_test : public game_test {
protected:
    void SetUp() override;
    void TearDown() override;
    process_result xdotool(const std::string& args) const;
    // Waits up to 15 s until the game's window has the size w x h (and,
    // where given, stands at x, y); "" or the geometry it has.
    std::string wait_for_window(int32_t w, int32_t h) const;
    std::string wait_for_window(int32_t x, int32_t y, int32_t w, int32_t h) const;

    x_display display;
    game_process game;

private:
    std::string wait_for_geometry(const std::string& want) const;
};
