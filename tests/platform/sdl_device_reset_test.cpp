// SPDX-License-Identifier: GPL-2.0-or-later
// The real SDL game when its render device is reset (as Direct3D's is when
// the screen's mode or the session changes): the texture it shows the
// picture through is lost, and the picture must go on following the game.
// On a virtual X display with no window manager, with SDL's software
// renderer, whose texture the preloaded device_reset_shim.cpp takes away.

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/display_fixture.h"
#include "tests/support/fitted_picture.h"
#include "tests/support/images.h"
#include "tests/support/xvfb.h"

namespace {

#if defined(TAV_SDL_GAME) && defined(TAV_DEVICE_RESET_SHIM)

class sdl_device_reset_test : public display_test {};

TEST_F(sdl_device_reset_test, after_a_device_reset_the_picture_follows_the_game) {
    std::vector<archive_item> items = minimal_game();
    items.push_back({"FLY1.HPX", solid_image(48, 48, 7)});
    items.push_back({"SHOT1.HPX", solid_image(3, 12, 9)});
    install(items);
    game = game_start(display, folder + "/game.log",
                      {"LD_PRELOAD=" TAV_DEVICE_RESET_SHIM, "TAV_TEST_RESET_AT=30",
                       "SDL_RENDER_DRIVER=software",
                       // The sanitizer's runtime is loaded after the shim.
                       "ASAN_OPTIONS=verify_asan_link_order=0"});
    ASSERT_EQ(wait_for_window(1280, 1024), "") << game_output(game);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (game_output(game).find("render device was reset") == std::string::npos &&
           std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_NE(game_output(game).find("render device was reset"), std::string::npos)
        << game_output(game);
    // Frames shown after the reset: the ship goes where the pointer goes,
    // and a shot appears.
    const fit_rect r{0, 32, 1280, 960};
    const std::vector<pointer_case> cases = {{640, 512, 320, 300}, {1100, 700, 607, 417}};
    EXPECT_EQ(ship_follows_and_fires(display, r, cases, 1100, 1000), "") << game_output(game);
    xdotool("key q");
    ASSERT_TRUE(game_wait(&game, 15)) << game_output(game);
    EXPECT_EQ(game.exit_code, 0) << game_output(game);
}

#endif

}  // namespace
