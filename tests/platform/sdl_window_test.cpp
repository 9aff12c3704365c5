// SPDX-License-Identifier: GPL-2.0-or-later
// The real SDL game's window as the player chooses it and what it takes:
// --window, F12's screenshot, and the input that arrives while a message
// box is up. On a virtual X display with no window manager, as the smoke
// test has it.

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/support/harness.h"
#include "tests/support/process.h"
#include "tests/support/display_fixture.h"
#include "tests/support/xvfb.h"
#include "tools/png_io.h"

namespace {

#ifdef TAV_SDL_GAME

namespace fs = std::filesystem;

class sdl_window_test : public display_test {
protected:
    void SetUp() override {
        display_test::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        install(minimal_game());
    }
    // Ends the game with a typed key; it must end with 0.
    void end_game() {
        xdotool("key q");
        ASSERT_TRUE(game_wait(&game, 15)) << game_output(game);
        EXPECT_EQ(game.exit_code, 0) << game_output(game);
    }
};

// Started in a window, the game stays in it, centred; Alt+Enter then goes
// to full screen, which on a bare X server covers the display.
TEST_F(sdl_window_test, window_starts_in_a_window_that_alt_enter_makes_full_screen) {
    game = game_start(display, folder + "/game.log", {}, {"--window"});
    ASSERT_EQ(wait_for_window(240, 212, 800, 600), "") << game_output(game);
    // Full screen, ungranted, would cover the display within a second.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_EQ(wait_for_window(240, 212, 800, 600), "") << game_output(game);
    xdotool("key alt+Return");
    EXPECT_EQ(wait_for_window(0, 0, 1280, 1024), "") << game_output(game);
    end_game();
}

// F12 saves the picture into the pictures folder, and types nothing: the
// game goes on.
TEST_F(sdl_window_test, f12_saves_the_picture_and_does_not_end_the_game) {
    const std::string pictures = folder + "/pictures";
    fs::create_directory(pictures);
    const std::string env = "XDG_PICTURES_DIR=" + pictures;
    game = game_start(display, folder + "/game.log", {env});
    ASSERT_EQ(wait_for_window(0, 0, 1280, 1024), "") << game_output(game);
    xdotool("mousemove 640 512 key F12");
    const std::string shot = pictures + "/tav-0001.png";
    tool::png_pixels png;
    tool::tool_error err;
    bool saved = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!saved && std::chrono::steady_clock::now() < until) {
        saved = fs::exists(shot) && tool::png_load(shot, &png, &err);
        if (!saved) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(saved) << game_output(game);
    ASSERT_EQ(png.width, 800u);
    ASSERT_EQ(png.height, 600u);
    // The test palette's index 0 in the side columns, the tile's index 3.
    const auto at = [&](uint32_t x, uint32_t y) {
        const uint8_t* p = &png.rgba[(y * 800 + x) * 4];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    };
    EXPECT_EQ(at(10, 10), 0x0000FCu);
    EXPECT_EQ(at(400, 300), 0x0C00F0u);
    // A key that ended the game would do so within a frame or two.
    EXPECT_FALSE(game_wait(&game, 3)) << "F12 ended the game\n" << game_output(game);
    end_game();
}

// Without a window manager the boxes do not take the keyboard: what the
// player types meanwhile goes to the game's window. Once the boxes are
// gone it must not reach the game, whose first typed key would end it.
TEST_F(sdl_window_test, keys_typed_while_a_box_is_up_do_not_reach_the_game) {
    // xdotool's search does not see SDL's boxes; xwininfo lists them.
    if (run_command("command -v xwininfo").exit_code != 0) GTEST_SKIP() << "xwininfo missing";
    game = game_start(display, folder + "/game.log", {"SDL_AUDIODRIVER=no_such_driver"});
    const auto box_id = [&] {
        const std::string tree = xvfb_run(display, "xwininfo -root -tree").output;
        const size_t at = tree.find(" \"status window\"");
        if (at == std::string::npos) return std::string();
        const size_t start = tree.rfind(' ', at - 1) + 1;
        return tree.substr(start, at - start);
    };
    const auto wait_for_box = [&](bool up) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (box_id().empty() == up && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return box_id();
    };
    // Two boxes, one after the other: what went wrong, then that the game
    // goes on without sound.
    for (int box = 0; box < 2; ++box) {
        const std::string id = wait_for_box(true);
        ASSERT_NE(id, "") << "box " << box << "\n" << game_output(game);
        if (box == 0) {
            // At the game's window, as a player who reaches for a key.
            const std::string g = xdotool("search --name '^TAV$'").output;
            xdotool("windowfocus --sync " + g.substr(0, g.find('\n')));
            xdotool("mousemove 400 300 key q key Escape key Return");
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        // The box itself is dismissed with Enter once it has the focus.
        xdotool("windowfocus --sync " + id + " key Return");
        if (box == 0) {
            // The second box may take the first one's id: wait until the
            // first is gone or the second is there.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        } else {
            EXPECT_EQ(wait_for_box(false), "");
        }
    }
    ASSERT_EQ(wait_for_window(0, 0, 1280, 1024), "") << game_output(game);
    EXPECT_FALSE(game_wait(&game, 3)) << "a key typed during the box ended the game\n"
                                      << game_output(game);
    if (game.pid > 0) end_game();
}

#endif

}  // namespace
