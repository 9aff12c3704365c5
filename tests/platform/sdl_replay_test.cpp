// SPDX-License-Identifier: GPL-2.0-or-later
// The real game on SDL2 playing a recording in its window (tav --play), on
// a virtual X display: the demo plays to its end with every checkpoint
// matching, a pause holds the picture and a resume moves it on, the fast
// key runs the passes without the clock, an edited recording ends with the
// desync box and exit code 3 (or plays on with --ignore-checks), and
// --timedemo prints its figures.

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/display_fixture.h"
#include "tests/support/harness.h"
#include "tests/support/process.h"
#include "tests/support/xvfb.h"

namespace {

#ifdef TAV_SDL_GAME

using steady = std::chrono::steady_clock;

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const std::string demo_path = std::string(TAV_SOURCE_DIR) + "/docs/demo-input.txt";

// The demo's checkpoints, counted from the file.
uint32_t demo_checks() {
    std::istringstream in(file_text(demo_path));
    std::string line;
    uint32_t n = 0;
    while (std::getline(in, line)) n += line.find(" check ") != std::string::npos;
    return n;
}

class sdl_replay_test : public display_test {
protected:
    void SetUp() override {
        display_test::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The demo is a recording of the built content.
        for (const char* f : {"nur.rhf", "output.vrk"}) {
            const bytes b = read_file(std::string(TAV_BINARY_DIR) + "/game/" + f);
            ASSERT_FALSE(b.empty()) << "the content is not built";
            write_file(f, b);
        }
    }
    void play(const std::vector<std::string>& args) {
        game = game_start(display, folder + "/game.log", {}, args);
    }
    // The game window's title; "" while there is none.
    std::string title() {
        const process_result r = xdotool("search --name '^TAV - replay' getwindowname");
        return r.exit_code == 0 ? r.output.substr(0, r.output.find('\n')) : "";
    }
    // Waits up to `seconds` until the title holds `part` (or, with `has`
    // false, no longer does); the title last seen.
    std::string wait_title(const std::string& part, bool has = true, int seconds = 30) {
        const auto until = steady::now() + std::chrono::seconds(seconds);
        std::string t = title();
        while ((t.empty() || (t.find(part) != std::string::npos) != has) && steady::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            t = title();
        }
        return t;
    }
    x_screen shot() {
        x_screen s;
        const auto until = steady::now() + std::chrono::seconds(5);
        while (!xvfb_screen(display, &s) && steady::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return s;
    }
    // The demo with a move to the corner added in pass 59: the ship drawn
    // in pass 60 stands elsewhere, and its checkpoint cannot match. Cut
    // after `passes` passes.
    std::string edited_demo(uint32_t passes) {
        std::istringstream in(file_text(demo_path));
        std::string line, out;
        bool moved = false;
        while (std::getline(in, line)) {
            if (line.rfind("# ", 0) == 0 && line.find(" passes: ") != std::string::npos) {
                line = "# " + std::to_string(passes) + " passes: cut for the test";
            } else if (!line.empty() && line[0] != '#') {
                const unsigned long pass = std::stoul(line);
                if (pass > passes) continue;
                if (!moved && pass > 59) {
                    out += "59 move 5 5\n";
                    moved = true;
                }
            }
            out += line + "\n";
        }
        write_file("edited.txt", bytes(out.begin(), out.end()));
        return "edited.txt";
    }
};

// The whole demo in its own time, with a pause: while paused the picture
// stands (two shots a second apart are the same) and the title says so;
// resumed, it moves on; and the game ends where the recording does, with
// exit code 0 and every checkpoint matched.
TEST_F(sdl_replay_test, the_demo_in_real_time_pauses_resumes_and_ends_with_every_check) {
    play({"--play", demo_path});
    ASSERT_NE(wait_title("replay"), "") << game_output(game);
    ASSERT_NE(wait_title("(pass 300 "), "") << game_output(game);
    xdotool("key space");
    const std::string paused = wait_title(", paused");
    ASSERT_NE(paused.find(", paused"), std::string::npos) << paused << "\n" << game_output(game);
    // The pause comes at the end of a pass, so one more frame may be shown.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const x_screen a = shot();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const x_screen b = shot();
    ASSERT_FALSE(a.pixels.empty());
    EXPECT_TRUE(a.pixels == b.pixels) << "the picture moved while paused";
    EXPECT_EQ(title(), paused) << "the pass moved on while paused";
    xdotool("key space");
    EXPECT_EQ(wait_title(", paused", false).find(", paused"), std::string::npos);
    bool moved = false;
    for (int i = 0; i < 100 && !moved; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        moved = shot().pixels != a.pixels;
    }
    EXPECT_TRUE(moved) << "the picture stood after the resume";
    // 8400 passes of 16 ms are 134 s.
    ASSERT_TRUE(game_wait(&game, 300)) << game_output(game);
    EXPECT_EQ(game.exit_code, 0) << game_output(game);
    const std::string checks = std::to_string(demo_checks());
    EXPECT_NE(game_output(game).find("replay: 8400 of 8400 passes played (0 fast), " + checks +
                                     " of " + checks + " checkpoints matched"),
              std::string::npos)
        << game_output(game);
    EXPECT_EQ(game_output(game).find("desync"), std::string::npos) << game_output(game);
}

// The fast key: the passes run without waiting for the clock, nearly all of
// the demo is played fast, and the checkpoints all match all the same.
TEST_F(sdl_replay_test, fast_forward_plays_the_demo_to_its_end_with_every_check) {
    play({"--play", demo_path});
    ASSERT_NE(wait_title("replay"), "") << game_output(game);
    xdotool("key f");
    EXPECT_NE(wait_title(", fast").find(", fast"), std::string::npos) << game_output(game);
    ASSERT_TRUE(game_wait(&game, 300)) << game_output(game);
    EXPECT_EQ(game.exit_code, 0) << game_output(game);
    const std::string out = game_output(game);
    const size_t at = out.find("replay: 8400 of 8400 passes played (");
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_GT(std::stoul(out.substr(at + 36)), 8400u * 9 / 10) << out;
    const std::string checks = std::to_string(demo_checks());
    EXPECT_NE(out.find(checks + " of " + checks + " checkpoints matched"), std::string::npos)
        << out;
}

// A recording that the game no longer plays as recorded: the box names the
// pass and the hashes, and the game ends with exit code 3 once it is
// dismissed; with --ignore-checks it plays on to the recording's end.
TEST_F(sdl_replay_test, an_edited_recording_ends_with_the_desync_box_and_exit_3) {
    if (run_command("command -v xwininfo").exit_code != 0) GTEST_SKIP() << "xwininfo missing";
    const std::string edited = edited_demo(600);
    play({"--play", edited});
    std::string box;
    const auto until = steady::now() + std::chrono::seconds(30);
    while (box.empty() && steady::now() < until) {
        const std::string tree = xvfb_run(display, "xwininfo -root -tree").output;
        const size_t at = tree.find(" \"TAV replay\"");
        if (at != std::string::npos) {
            const size_t start = tree.rfind(' ', at - 1) + 1;
            box = tree.substr(start, at - start);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ASSERT_NE(box, "") << game_output(game);
    EXPECT_FALSE(game_wait(&game, 0.5)) << "ended before the box was dismissed";
    EXPECT_NE(game_output(game).find("tav: desync at pass 60: expected "), std::string::npos)
        << game_output(game);
    xdotool("windowfocus --sync " + box + " key Return");
    ASSERT_TRUE(game_wait(&game, 15)) << game_output(game);
    EXPECT_EQ(game.exit_code, 3) << game_output(game);

    play({"--play", edited, "--ignore-checks"});
    ASSERT_NE(wait_title("replay"), "") << game_output(game);
    xdotool("key f");
    ASSERT_TRUE(game_wait(&game, 120)) << game_output(game);
    EXPECT_EQ(game.exit_code, 0) << game_output(game);
    EXPECT_NE(game_output(game).find("tav: note: desync at pass 60: "), std::string::npos)
        << game_output(game);
    EXPECT_NE(game_output(game).find("replay: 600 of 600 passes played"), std::string::npos)
        << game_output(game);
}

// The timedemo: every pass through the picture write and presentation as
// fast as they go, checked, and its figures at the end.
TEST_F(sdl_replay_test, timedemo_plays_the_demo_and_prints_its_figures) {
    play({"--play", demo_path, "--timedemo"});
    ASSERT_TRUE(game_wait(&game, 300)) << game_output(game);
    EXPECT_EQ(game.exit_code, 0) << game_output(game);
    const std::string out = game_output(game);
    const std::string checks = std::to_string(demo_checks());
    EXPECT_NE(out.find("replay: 8400 of 8400 passes played (8401 fast), " + checks + " of " +
                       checks + " checkpoints matched"),
              std::string::npos)
        << out;
    const size_t at = out.find("timedemo: 8401 passes in ");
    ASSERT_NE(at, std::string::npos) << out;
    double seconds = 0, rate = 0;
    ASSERT_EQ(std::sscanf(out.c_str() + at, "timedemo: 8401 passes in %lf seconds, %lf passes per second",
                          &seconds, &rate),
              2)
        << out;
    EXPECT_GT(seconds, 0);
    EXPECT_NEAR(rate, 8401 / seconds, 0.1 + rate * 0.001) << out;
}

// Told before anything starts: no file, a damaged one, options that go only
// with --play, and a replay that would record.
TEST_F(sdl_replay_test, a_recording_that_cannot_be_played_stops_the_game_at_once) {
    write_file("bad.txt", bytes{'x', '\n'});
    struct row {
        std::vector<std::string> args;
        const char* says;
    };
    const row rows[] = {
        {{"--play", "no-such.txt"}, "tav: no-such.txt: cannot read"},
        {{"--play", "bad.txt"}, "tav: bad.txt: line 1: expected a pass number"},
        {{"--timedemo"}, "tav: --timedemo goes with --play FILE"},
        {{"--play", demo_path, "--record", "r.txt"}, "tav: --play and --record do not go together"},
    };
    for (const row& r : rows) {
        play(r.args);
        ASSERT_TRUE(game_wait(&game, 15)) << game_output(game);
        EXPECT_EQ(game.exit_code, 2) << game_output(game);
        EXPECT_NE(game_output(game).find(r.says), std::string::npos) << game_output(game);
        EXPECT_EQ(game_output(game).find("rhf_load"), std::string::npos) << "the game started";
    }
}

#endif

}  // namespace
