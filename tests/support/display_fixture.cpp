// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/display_fixture.h"

#include <chrono>
#include <thread>

void display_test::SetUp() {
    game_test::SetUp();
    if (!xvfb_available()) GTEST_SKIP() << "Xvfb or xdotool missing";
    ASSERT_TRUE(xvfb_start(1280, 1024, folder + "/fb", &display));
}

// Runs after a skipped or failed SetUp too, when there may be no game or display to stop. The game
// goes first, as it draws on the display.
void display_test::TearDown() {
    game_kill(&game);
    xvfb_stop(&display);
    game_test::TearDown();
}

process_result display_test::xdotool(const std::string& args) const {
    return xvfb_run(display, "xdotool " + args);
}

std::string display_test::wait_for_geometry(const std::string& want) const {
    std::string seen;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < until) {
        // The window appears some time after the game starts, so a search that finds nothing is
        // simply tried again.
        seen = xdotool("search --name '^TAV$' getwindowgeometry --shell").output;
        if (seen.find(want) != std::string::npos) return "";
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return seen;
}

std::string display_test::wait_for_window(int32_t w, int32_t h) const {
    return wait_for_geometry("WIDTH=" + std::to_string(w) + "\nHEIGHT=" + std::to_string(h));
}

std::string display_test::wait_for_window(int32_t x, int32_t y, int32_t w, int32_t h) const {
    return wait_for_geometry("X=" + std::to_string(x) + "\nY=" + std::to_string(y) + "\n" +
                             "WIDTH=" + std::to_string(w) + "\nHEIGHT=" + std::to_string(h));
}
