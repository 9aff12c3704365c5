// SPDX-License-Identifier: GPL-2.0-or-later
// The real game's sound on SDL2: its dummy audio driver plays the ring at
// the pace of a sound card, so the pump has to keep up as it would there;
// and a machine without any audio driver plays on silent.

#include <cstdio>

#include "tests/support/harness.h"
#include "tests/support/process.h"

#ifdef TAV_SDL_GAME

namespace {

class sdl_sound_test : public game_test {
protected:
    void install_content() {
        const std::string game_dir = std::string(TAV_BINARY_DIR) + "/game";
        const bytes archive = read_file(game_dir + "/nur.rhf");
        ASSERT_FALSE(archive.empty()) << "the content is not built";
        write_file("nur.rhf", archive);
        const bytes vrk = read_file(game_dir + "/output.vrk");
        if (!vrk.empty()) write_file("output.vrk", vrk);
    }
};

const std::string game_env = "SDL_RENDER_DRIVER=software LSAN_OPTIONS=" TAV_LSAN_OPTIONS " ";

// Ten seconds of shooting on the dummy driver, which plays at a sound
// card's pace.
TEST_F(sdl_sound_test, shooting_in_real_time_plays_only_blocks_the_pump_wrote) {
    install_content();
    const process_result r = run_command(
        "TAV_AUDIO_CHECK=1 SDL_AUDIODRIVER=dummy " + game_env +
        shell_quote(std::string(TAV_SOURCE_DIR) + "/scripts/sdl-shooting") + " 10 " +
        shell_quote(TAV_SDL_GAME));
    if (r.exit_code == 77) GTEST_SKIP() << r.output;
    EXPECT_EQ(r.exit_code, 0) << r.output;
    unsigned played = 0;
    unsigned unwritten = 0;
    const size_t at = r.output.find("audio check: ");
    ASSERT_NE(at, std::string::npos) << r.output;
    ASSERT_EQ(std::sscanf(r.output.c_str() + at,
                          "audio check: %u blocks played, %u not written", &played,
                          &unwritten),
              2)
        << r.output;
    EXPECT_EQ(unwritten, 0u) << r.output;
    // 10 s are 430 blocks.
    EXPECT_GT(played, 380u) << r.output;
}

TEST_F(sdl_sound_test, without_an_audio_driver_the_game_plays_on_silent) {
    install_content();
    // No display either: the boxes go to standard error, and the game runs
    // until the timeout ends it.
    const process_result r = run_command(
        "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy "
        "SDL_AUDIODRIVER=no_such_driver " + game_env + "timeout 3 " +
        shell_quote(TAV_SDL_GAME));
    EXPECT_EQ(r.exit_code, 124) << r.output;
    const size_t nodriver = r.output.find("status window: DS_ERROR: NODRIVER\n");
    const size_t cannot = r.output.find("status window: Cannot initialize Direct Sound!\n");
    ASSERT_NE(nodriver, std::string::npos) << r.output;
    ASSERT_NE(cannot, std::string::npos) << r.output;
    EXPECT_LT(nodriver, cannot);
}

}  // namespace

#endif
