// SPDX-License-Identifier: GPL-2.0-or-later
// The real game on SDL2, recorded while xdotool plays it on a virtual X
// display, and the recording replayed by tav-headless: every checkpoint
// matches, whatever the real clock and the pointer did, and a recording
// edited by one move fails at the first checkpoint after it.

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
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

size_t count_of(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The game recording while the pointer sweeps and the gun fires, until the
// file (written as the game goes) holds `checks` checkpoints.
void play_until_checks(const std::string& path, size_t checks,
                       const std::function<process_result(const std::string&)>& xdotool) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int step = 0; std::chrono::steady_clock::now() < until; ++step) {
        if (count_of(file_text(path), " check ") >= checks) return;
        xdotool("mousemove " + std::to_string(100 + step * 37 % 1000) + " " +
                std::to_string(300 + step * 23 % 600) + (step % 4 == 0 ? " mousedown 1" : ""));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// Replays a recording headless to `frames` passes: every check holds.
void expect_replays(const std::string& path, uint32_t frames) {
    const process_result r = run_command(shell_quote(TAV_HEADLESS) + " --no-sound --frames " +
                                         std::to_string(frames) + " --input " + shell_quote(path));
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(r.output.find("desync"), std::string::npos) << r.output;
}

// SIGINT, SIGTERM and SIGHUP end the game as a closed window does, with the
// recording written to its end; after a kill it holds every pass to its
// last checkpoint. Either way it replays to there.
TEST_F(sdl_record_test, a_recording_survives_a_signal_and_a_kill) {
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
        SCOPED_TRACE(strsignal(sig));
        const std::string recording = folder + "/played.txt";
        std::filesystem::remove(recording);
        game = game_start(display, folder + "/game.log", {}, {"--record", "played.txt"});
        ASSERT_TRUE(xvfb_wait_window(display, "^TAV$", 15)) << game_output(game);
        play_until_checks(recording, 3,
                          [&](const std::string& a) { return xdotool(a); });
        kill(game.pid, sig);
        const pid_t pid = game.pid;
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        game.pid = 0;
        xdotool("mouseup 1");
        const std::string text = file_text(recording);
        script played;
        std::string error;
        ASSERT_TRUE(parse_script(text, &played, &error)) << error << "\n" << text;
        ASSERT_GE(played.checks.size(), 3u) << text << game_output(game);
        ASSERT_EQ(text.back(), '\n');
        uint32_t frames = played.checks.back().pass;
        if (sig == SIGKILL) {
            EXPECT_TRUE(WIFSIGNALED(status));
        } else {
            ASSERT_TRUE(WIFEXITED(status)) << game_output(game);
            EXPECT_EQ(WEXITSTATUS(status), 0) << game_output(game);
            ASSERT_FALSE(played.events.empty());
            EXPECT_EQ(played.events.back().msg.message, WM_QUIT) << "the quit the signal became";
            frames = played.events.back().pass + 1;
            EXPECT_NE(text.find("\n# " + std::to_string(frames - 1) + " passes: "),
                      std::string::npos) << text;
        }
        expect_replays(recording, frames);
    }
}

// A recording that cannot go on (a full disk, here a limit on the size of
// the files the game may write) is said once, and the game ends with exit
// code 2; the file is valid to its last whole line and replays to its last
// checkpoint.
TEST_F(sdl_record_test, a_full_disk_ends_the_game_with_one_message_and_whole_lines) {
    const std::string recording = folder + "/played.txt";
    constexpr rlim_t LIMIT = 400;
    // Handed to the game alone: set around its start, and it inherits them.
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    small.rlim_cur = LIMIT;
    void (*xfsz)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    game = game_start(display, folder + "/game.log", {}, {"--record", "played.txt"});
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, xfsz);
    ASSERT_TRUE(xvfb_wait_window(display, "^TAV$", 15)) << game_output(game);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int step = 0; game.pid && std::chrono::steady_clock::now() < until; ++step) {
        xdotool("mousemove " + std::to_string(100 + step * 37 % 1000) + " " +
                std::to_string(300 + step * 23 % 600));
        game_wait(&game, 0.05);
    }
    ASSERT_TRUE(game_wait(&game, 15)) << "the game played on";
    EXPECT_EQ(game.exit_code, 2) << game_output(game);
    EXPECT_EQ(count_of(game_output(game), "cannot write the recording"), 1u) << game_output(game);
    const std::string text = file_text(recording);
    EXPECT_LE(text.size(), LIMIT);
    ASSERT_EQ(text.back(), '\n') << "cut mid-line";
    script played;
    std::string error;
    ASSERT_TRUE(parse_script(text, &played, &error)) << error << "\n" << text;
    ASSERT_FALSE(played.checks.empty()) << text;
    expect_replays(recording, played.checks.back().pass);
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

// A recording never takes the place of the game's own files, however
// named, nor goes to anything but a regular file; both are refused before
// the game starts, and the files stay as they were.
TEST_F(sdl_record_option_test, a_recording_that_would_destroy_the_data_is_refused) {
    install(minimal_game());
    const bytes archive = read_file("nur.rhf");
    const bytes module = read_file("output.vrk");
    std::filesystem::create_symlink("output.vrk", "link.vrk");
    std::filesystem::create_directory("sub");
    ASSERT_EQ(mkfifo("fifo", 0644), 0);
    struct row {
        const char* file;
        const char* says;
    };
    const row rows[] = {
        {"nur.rhf", "/nur.rhf is a file this run reads"},
        {"output.vrk", "/output.vrk is a file this run reads"},
        {"link.vrk", "/link.vrk is a file this run reads"},
        {"sub/../nur.rhf", "sub/../nur.rhf is a file this run reads"},
        {"fifo", "fifo is not a regular file"},
    };
    for (const row& c : rows) {
        const process_result r = run_command(
            "env -u DISPLAY -u WAYLAND_DISPLAY ASAN_OPTIONS=detect_leaks=0 timeout 20 " +
            shell_quote(TAV_SDL_GAME) + " --record " + c.file);
        EXPECT_EQ(r.exit_code, 2) << c.file << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("rhf_load"), std::string::npos) << "the game started";
        EXPECT_EQ(read_file("nur.rhf"), archive);
        EXPECT_EQ(read_file("output.vrk"), module);
    }
}

#endif

}  // namespace
