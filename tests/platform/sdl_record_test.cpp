// SPDX-License-Identifier: GPL-2.0-or-later
// The real game on SDL2, recorded while xdotool plays it on a virtual X
// display, and the recording replayed by tav-headless: every checkpoint
// matches, whatever the real clock and the pointer did, and a recording
// edited by one move fails at the first checkpoint after it.

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/sim/script.h"
#include "tests/support/harness.h"
#include "tests/support/process.h"
#include "tests/support/display_fixture.h"
#include "tests/support/xvfb.h"

namespace {

#ifdef TAV_SDL_GAME

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class sdl_record_test : public display_test {
protected:
    void SetUp() override {
        display_test::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        std::vector<archive_item> items = minimal_game();
        items.push_back({"FLY1.HPX", solid_image(48, 48, 7)});
        items.push_back({"SHOT1.HPX", solid_image(3, 12, 9)});
        install(items);
    }
};

TEST_F(sdl_record_test, a_recorded_game_replays_headless_with_every_check) {
    const std::string recording = folder + "/played.txt";
    game = game_start(display, folder + "/game.log", {}, {"--record", "played.txt"});
    // Until the window covers the display, the pointer is kept to its
    // first 800 x 600; the game takes moves from the start.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (xdotool("search --name '^TAV$'").exit_code != 0 &&
           std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // About 20 s of play: sweeps of the pointer, several moves to a frame
    // and frames without any, the gun held and let go, and stretches where
    // nothing moves; then a key ends the game.
    for (int round = 0; round < 6; ++round) {
        std::string sweep;
        for (int step = 0; step < 40; ++step) {
            const int x = 100 + (round * 97 + step * 29) % 1080;
            const int y = 300 + (round * 61 + step * 17) % 700;
            sweep += " mousemove " + std::to_string(x) + " " + std::to_string(y) +
                     (step % 5 == 0 ? " sleep 0.03" : "");
        }
        xdotool(sweep + (round % 2 == 0 ? " mousedown 1" : " mouseup 1"));
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    }
    xdotool("mouseup 1 key q");
    ASSERT_TRUE(game_wait(&game, 15)) << game_output(game);
    ASSERT_EQ(game.exit_code, 0) << game_output(game);

    const std::string text = file_text(recording);
    script played;
    std::string error;
    ASSERT_TRUE(parse_script(text, &played, &error)) << error << "\n" << text;
    EXPECT_EQ(played.version, TAV_VERSION);
    // At least 5 s of play, however slowly a loaded machine runs the game.
    ASSERT_GE(played.checks.size(), 5u) << text;
    ASSERT_FALSE(played.events.empty());
    EXPECT_EQ(played.events.back().msg.message, WM_CHAR) << "the key that ended it";
    uint32_t moves = 0;
    for (const script_event& e : played.events) moves += e.msg.message == WM_MOUSEMOVE;
    EXPECT_GT(moves, 15u);
    const uint32_t frames = played.events.back().pass + 1;

    const std::string replay = shell_quote(TAV_HEADLESS) + " --frames " +
                               std::to_string(frames) + " --input ";
    const process_result same = run_command(replay + shell_quote(recording));
    EXPECT_EQ(same.exit_code, 0) << same.output;
    EXPECT_EQ(same.output.find("desync"), std::string::npos) << same.output;

    // The last move before a check with no other move between them: the
    // pointer the game keeps at that check is then another.
    const script_event* edit = nullptr;
    uint32_t at_check = 0;
    for (size_t i = 0; i < played.events.size() && !edit; ++i) {
        const script_event& e = played.events[i];
        if (e.msg.message != WM_MOUSEMOVE) continue;
        uint32_t check = 0;
        for (const script_check& c : played.checks) {
            if (c.pass >= e.pass) {
                check = c.pass;
                break;
            }
        }
        bool alone = check != 0;
        for (size_t j = i + 1; j < played.events.size() && alone; ++j) {
            if (played.events[j].pass > check) break;
            alone = played.events[j].msg.message != WM_MOUSEMOVE;
        }
        if (alone) {
            edit = &e;
            at_check = check;
        }
    }
    ASSERT_NE(edit, nullptr) << "no move stands alone before a check\n" << text;
    const uint32_t x = edit->msg.lparam & 0xFFFF, y = edit->msg.lparam >> 16;
    const std::string line =
        "\n" + std::to_string(edit->pass) + " move " + std::to_string(x) + " " + std::to_string(y) + "\n";
    const std::string changed = "\n" + std::to_string(edit->pass) + " move " +
                                std::to_string((x + 50) % 640) + " " + std::to_string(y) + "\n";
    std::string edited = text;
    const size_t where = edited.find(line);
    ASSERT_NE(where, std::string::npos) << line;
    edited.replace(where, line.size(), changed);
    {
        std::ofstream out("edited.txt", std::ios::binary);
        out << edited;
    }
    const process_result moved = run_command(replay + "edited.txt");
    EXPECT_EQ(moved.exit_code, 3) << moved.output;
    EXPECT_NE(moved.output.find("desync at pass " + std::to_string(at_check) + ": expected "),
              std::string::npos)
        << "move of pass " << edit->pass << "\n" << moved.output;
}

// A recording that cannot be written is told before the game starts, not
// found missing after the game.
class sdl_record_option_test : public game_test {};

TEST_F(sdl_record_option_test, a_recording_that_cannot_be_written_stops_the_game_at_once) {
    install(minimal_game());
    const process_result r = run_command(
        "env -u DISPLAY -u WAYLAND_DISPLAY ASAN_OPTIONS=detect_leaks=0 timeout 20 " +
        shell_quote(TAV_SDL_GAME) + " --record no/such/folder/played.txt");
    EXPECT_EQ(r.exit_code, 2) << r.output;
    EXPECT_NE(r.output.find("tav: cannot write the recording "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("no/such/folder/played.txt"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("rhf_load"), std::string::npos) << "the game started";
}

#endif

}  // namespace
