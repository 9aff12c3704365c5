// SPDX-License-Identifier: GPL-2.0-or-later
// The real game on SDL2, on a virtual X display with no window manager: it
// starts, shows its whole picture fitted to the window, takes typed keys
// and ends with exit code 0. Each step waits for what the game shows or
// does; only a key that must not end the game gets a fixed time to show
// that it did not.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "tests/support/fitted_picture.h"
#include "tests/support/harness.h"
#include "tests/support/process.h"
#include "tests/support/display_fixture.h"
#include "tests/support/xvfb.h"

namespace {

#ifdef TAV_SDL_GAME

class sdl_smoke_test : public display_test {
protected:
    void SetUp() override {
        display_test::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        install(minimal_game());
    }
    // Starts the game and waits until it covers the bare display: no
    // window manager grants full screen, so the game covers it itself.
    void start_game() {
        game = game_start(display, folder + "/game.log");
        ASSERT_EQ(wait_for_picture(display, fit_rect{0, 32, 1280, 960}), "")
            << game_output(game);
    }
};

TEST_F(sdl_smoke_test, starts_takes_a_key_and_exits_0) {
    start_game();
    xdotool("key q");
    ASSERT_TRUE(game_wait(&game, 15)) << game_output(game);
    EXPECT_EQ(game.exit_code, 0) << game_output(game);
    EXPECT_NE(game_output(game).find(". mem_alloc succesful"), std::string::npos)
        << game_output(game);
}

// The picture follows the window's real size: full screen that nobody
// grants, a window of its own after Alt+Enter, and any size it is given.
TEST_F(sdl_smoke_test, the_whole_picture_is_fitted_to_the_window) {
    start_game();
    xdotool("key alt+Return");
    // The window is centred on the 1280 x 1024 screen.
    EXPECT_EQ(wait_for_picture(display, fit_rect{240, 212, 800, 600}), "");
    // Windowed, the pointer is free to leave the window.
    EXPECT_NE(xdotool("mousemove 5 5 getmouselocation").output.find("x:5 y:5 "),
              std::string::npos);
    xdotool("mousemove 640 512");
    const process_result id = xdotool("search --name '^TAV$'");
    ASSERT_EQ(id.exit_code, 0) << id.output;
    const std::string window = id.output.substr(0, id.output.find('\n'));
    xdotool("windowsize " + window + " 1000 500");
    EXPECT_EQ(wait_for_picture(display, fit_rect{240 + 167, 212, 666, 500}), "");
    // Smaller than the picture; the pointer goes along, as the cursor shows
    // outside the window.
    xdotool("windowsize " + window + " 400 320 mousemove 300 300");
    EXPECT_EQ(wait_for_picture(display, fit_rect{240, 212 + 10, 400, 300}), "");
    xdotool("key alt+Return");
    EXPECT_EQ(wait_for_picture(display, fit_rect{0, 32, 1280, 960}), "");
    xdotool("key q");
    ASSERT_TRUE(game_wait(&game, 15));
    EXPECT_EQ(game.exit_code, 0) << game_output(game);
}

// The picture that the game writes itself into the window's surface (no
// renderer asked for, and no GPU on this display), which SDL shares with
// the X server where the server lets it and sends over the connection
// where it does not: it covers the display and follows the window's size. On a white root the bars must be
// black all the same, and so again once the hidden window is shown anew,
// though a frame writes only the columns that changed.
TEST_F(sdl_smoke_test, the_written_picture_follows_the_window_with_shared_memory_or_without) {
    struct row {
        const char* server;
        std::vector<std::string> options;
        bool hide_and_show;  // else: windowed, and resized
    };
    const row rows[] = {
        {"shared memory", {}, false},
        {"no shared memory", {"-extension", "MIT-SHM"}, false},
        {"shared memory, white root", {"-wr"}, true},
        {"no shared memory, white root", {"-wr", "-extension", "MIT-SHM"}, true},
    };
    const fit_rect cover{0, 32, 1280, 960};
    for (const row& r : rows) {
        SCOPED_TRACE(r.server);
        game_kill(&game);
        xvfb_stop(&display);
        ASSERT_TRUE(xvfb_start(1280, 1024, folder + "/fb", &display, r.options));
        // Empty, the name asks for no renderer (the sanitizer build would
        // otherwise take SDL's software one).
        game = game_start(display, folder + "/game.log", {"SDL_RENDER_DRIVER="});
        ASSERT_EQ(wait_for_picture(display, cover), "") << game_output(game);
        const process_result id = xdotool("search --name '^TAV$'");
        ASSERT_EQ(id.exit_code, 0) << id.output;
        const std::string window = id.output.substr(0, id.output.find('\n'));
        if (r.hide_and_show) {
            xdotool("windowunmap --sync " + window);
            // Unmapped, it lost the keyboard, which no window manager
            // gives back.
            xdotool("windowmap --sync " + window + " windowfocus --sync " + window);
            EXPECT_EQ(wait_for_picture(display, cover), "");
        } else {
            xdotool("key alt+Return");
            EXPECT_EQ(wait_for_picture(display, fit_rect{240, 212, 800, 600}), "");
            xdotool("windowsize " + window + " 1000 500");
            EXPECT_EQ(wait_for_picture(display, fit_rect{240 + 167, 212, 666, 500}), "");
        }
        xdotool("key q");
        ASSERT_TRUE(game_wait(&game, 15));
        EXPECT_EQ(game.exit_code, 0) << game_output(game);
    }
}

// Keys as a player types them: those that type a character end the game,
// the others (and Alt combinations, Alt+Enter above all) do not, so that
// the "q" after them is what ends it.
TEST_F(sdl_smoke_test, keys_that_type_a_character_end_the_game) {
    struct row {
        const char* keys;
        bool ends_at_once;
    };
    const row rows[] = {
        {"Escape", true},     {"Return", true},      {"BackSpace", true},
        {"Tab", true},        {"ctrl+a", true},      {"ctrl+z", true},
        {"alt+Return", false}, {"shift", false},      {"alt+x", false},
        {"ctrl+alt+x", false}, {"ctrl", false},
        // Windows' keyboard types control codes for these too.
        {"ctrl+bracketleft", true}, {"ctrl+backslash", true}, {"ctrl+bracketright", true},
        {"ctrl+Return", true},      {"ctrl+BackSpace", true}, {"ctrl+1", false},
    };
    for (const row& r : rows) {
        start_game();
        if (HasFatalFailure()) return;
        xdotool(std::string("key ") + r.keys);
        // A key that ends the game does so within a frame or two; 3 s
        // without an end means it did not.
        const bool ended = game_wait(&game, 3);
        EXPECT_EQ(ended, r.ends_at_once) << r.keys << "\n" << game_output(game);
        if (!ended) {
            xdotool("key q");
            ASSERT_TRUE(game_wait(&game, 15)) << r.keys;
        }
        EXPECT_EQ(game.exit_code, 0) << r.keys << "\n" << game_output(game);
    }
}

// Where the pointer is, the ship's corner is: over the playfield exactly,
// clamped at its edges everywhere else in the window; a press anywhere
// fires.
TEST_F(sdl_smoke_test, the_ship_follows_the_pointer_to_every_edge) {
    std::vector<archive_item> items = minimal_game();
    items.push_back({"FLY1.HPX", solid_image(48, 48, 7)});
    items.push_back({"SHOT1.HPX", solid_image(3, 12, 9)});
    install(items);
    game = game_start(display, folder + "/game.log");
    // Until the window covers the display, the pointer is kept inside its
    // first 800 x 600.
    ASSERT_EQ(wait_for_window(1280, 1024), "") << game_output(game);
    const fit_rect r{0, 32, 1280, 960};  // 1.6 times the picture
    const std::vector<pointer_case> cases = {
        {640, 512, 320, 300},   // the middle: the corner under the pointer
        {0, 1023, 0, 479},      // the bottom-left corner of the screen
        {0, 0, 0, 0},           // the top-left one, over the side column
        {1100, 700, 607, 417},  // over the right fifth of the picture
        {1100, 1023, 607, 479}, // the bottom fifth
        {1279, 1023, 639, 479}, // the bottom-right corner
    };
    // A press low in the screen, where the old client area ended, fires.
    EXPECT_EQ(ship_follows_and_fires(display, r, cases, 1100, 1000), "");
    xdotool("key q");
    ASSERT_TRUE(game_wait(&game, 15));
    EXPECT_EQ(game.exit_code, 0) << game_output(game);
}

// Without a display the boxes cannot be shown; they go to standard error
// so that a failure is never silent. SDL's invisible drivers do not count
// as a display unless they are asked for by name.
TEST_F(sdl_smoke_test, without_a_display_the_box_is_printed_at_once) {
    for (const char* driver : {"SDL_VIDEODRIVER=x11", "-u SDL_VIDEODRIVER"}) {
        const process_result r = run_command(
            std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") + driver +
            " LSAN_OPTIONS=" TAV_LSAN_OPTIONS " timeout 10 " + shell_quote(TAV_SDL_GAME));
        EXPECT_EQ(r.exit_code, 1) << driver << "\n" << r.output;
        EXPECT_NE(r.output.find("TAV error: ! cannot create the window"), std::string::npos)
            << driver << "\n" << r.output;
    }
    // Named, the offscreen driver is taken: the game runs, unseen, until
    // it is stopped.
    const process_result r = run_command(
        "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "
        "LSAN_OPTIONS=" TAV_LSAN_OPTIONS " timeout 3 " + shell_quote(TAV_SDL_GAME));
    EXPECT_EQ(r.exit_code, 124) << r.output;
    EXPECT_EQ(r.output.find("cannot create the window"), std::string::npos) << r.output;
}

// Without its files the game says so and ends at once, with exit code 1:
// a start-up that failed is no success to a shell or a desktop.
TEST_F(sdl_smoke_test, without_its_files_the_box_comes_and_the_game_ends_with_1) {
    std::remove("nur.rhf");
    const process_result r = run_command(
        "env -u DISPLAY -u WAYLAND_DISPLAY -u TAV_DATA_DIR SDL_VIDEODRIVER=offscreen "
        "SDL_AUDIODRIVER=dummy LSAN_OPTIONS=" TAV_LSAN_OPTIONS " timeout 10 " +
        shell_quote(TAV_SDL_GAME));
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_NE(r.output.find("TAV error: ! resource file is missing or corrupted"),
              std::string::npos)
        << r.output;
}

#endif

}  // namespace
