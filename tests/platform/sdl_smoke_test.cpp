// The real game on SDL2 in a virtual X display: it starts, takes a typed
// key and ends with exit code 0.

#include <cstdlib>
#include <string>

#include "tests/support/harness.h"
#include "tests/support/process.h"

#ifdef TAV_SDL_GAME

namespace {

class sdl_smoke_test : public game_test {};

// Runs the script on a virtual X display and gives the script's own exit
// code: xvfb-run's clean-up can fail on its own when many servers come and
// go at once, and would then replace it.
int32_t on_xvfb(const std::string& script, std::string* output) {
    const process_result r = run_command(
        "xvfb-run -a -s '-screen 0 1024x768x24' bash -c " +
        shell_quote("(" + script + "); echo \"script exit $?\""));
    *output = r.output;
    const size_t at = r.output.rfind("script exit ");
    return at == std::string::npos ? -1 : std::atoi(r.output.c_str() + at + 12);
}

TEST_F(sdl_smoke_test, starts_takes_a_key_and_exits_0) {
    if (run_command("command -v xvfb-run && command -v xdotool").exit_code != 0) {
        GTEST_SKIP() << "xvfb-run or xdotool missing";
    }
    install(minimal_game());
    // The leak checker would report the X libraries' own allocations.
    const std::string game = "SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 "
                             "timeout 30 " + shell_quote(TAV_SDL_GAME);
    const std::string script =
        game + " & pid=$!; "
        "timeout 15 xdotool search --sync --onlyvisible --name '^TAV$' >/dev/null; "
        // A key sent before the frame loop reads input may be lost: type q
        // again until the game has ended.
        "for i in $(seq 50); do xdotool key q; sleep 0.1; kill -0 $pid 2>/dev/null || break; done; "
        "wait $pid";
    std::string output;
    EXPECT_EQ(on_xvfb(script, &output), 0) << output;
    EXPECT_NE(output.find(". mem_alloc succesful"), std::string::npos) << output;
}

// Keys as a player types them: those that type a character end the game,
// the others (and Alt combinations, Alt+Enter above all) do not, so that
// the "q" after them is what ends it.
TEST_F(sdl_smoke_test, keys_that_type_a_character_end_the_game) {
    if (run_command("command -v xvfb-run && command -v xdotool").exit_code != 0) {
        GTEST_SKIP() << "xvfb-run or xdotool missing";
    }
    install(minimal_game());
    struct row {
        const char* keys;
        bool ends_at_once;
    };
    const row rows[] = {
        {"Escape", true},  {"Return", true},     {"BackSpace", true},
        {"Tab", true},     {"alt+Return", false}, {"shift", false},
        {"alt+x", false},
    };
    for (const row& r : rows) {
        const std::string game = "SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 "
                                 "timeout 30 " + shell_quote(TAV_SDL_GAME);
        // A key that ends the game is typed until the game has ended (one
        // sent before the frame loop reads input may be lost); one that
        // must not end it is typed once the loop has had time to start.
        // Exit code 7 means the game was still running 3 s after the keys.
        const std::string keys = std::string(r.keys);
        const std::string type =
            r.ends_at_once
                ? "for i in $(seq 30); do xdotool key " + keys +
                      "; sleep 0.1; kill -0 $pid 2>/dev/null || break; done; "
                : "sleep 0.5; xdotool key " + keys +
                      "; for i in $(seq 30); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done; ";
        const std::string script =
            game + " >/dev/null & pid=$!; "
            "timeout 15 xdotool search --sync --onlyvisible --name '^TAV$' >/dev/null; " +
            type +
            "if kill -0 $pid 2>/dev/null; then xdotool key q; wait $pid; exit 7; fi; "
            "wait $pid";
        std::string output;
        EXPECT_EQ(on_xvfb(script, &output), r.ends_at_once ? 0 : 7) << r.keys << "\n" << output;
    }
}

// Without a display the boxes cannot be shown; they go to standard error
// so that a failure is never silent.
TEST_F(sdl_smoke_test, without_a_display_the_box_is_printed) {
    install(minimal_game());
    const process_result r = run_command(
        "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 "
        "ASAN_OPTIONS=detect_leaks=0 timeout 30 " + shell_quote(TAV_SDL_GAME));
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find("TAV error: ! cannot create the window"),
              std::string::npos) << r.output;
}

}  // namespace

#endif
