// SPDX-License-Identifier: GPL-2.0-or-later
// The SDL game's command line: what each option sets, what ends at once
// and with which code, and the game started that way.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/sdl/options.h"
#include "tests/support/harness.h"
#include "tests/support/process.h"

namespace {

// What one parse gave: its return code, the options as filled in and the text sent to each stream.
// Code -1 stands for an accepted line, 0 for help or version, 2 for a line that is refused.
struct parsed {
    int code;
    sdl_options o;
    std::string out, err;
};

parsed parse(std::vector<std::string> args) {
    // The parser is handed a real argv, so the program's name has to stand in front of the
    // options.
    args.insert(args.begin(), "tav");
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so they are taken only after the insert, which
    // moves the strings, and args must not change until the parser is done.
    for (std::string& a : args) argv.push_back(a.data());
    // As for main, argv ends with a null pointer that argc does not count.
    argv.push_back(nullptr);
    parsed p;
    char* out_text = nullptr;
    char* err_text = nullptr;
    size_t out_size = 0, err_size = 0;
    std::FILE* out = open_memstream(&out_text, &out_size);
    std::FILE* err = open_memstream(&err_text, &err_size);
    // Set against the default on purpose: a parser that left the field alone would fail the rows
    // that expect no window.
    p.o.window = true;  // parsing starts from the defaults
    p.code = sdl_parse_options(static_cast<int>(args.size()), argv.data(), &p.o, out, err);
    // A memory stream's text pointer is sure to be current only after a flush or a close, so both
    // are closed before the text is read.
    std::fclose(out);
    std::fclose(err);
    p.out = out_text;
    p.err = err_text;
    // The buffers outlive their streams and belong to the caller; p holds copies by now.
    std::free(out_text);
    std::free(err_text);
    return p;
}

TEST(sdl_options, each_option_sets_what_it_says) {
    struct row {
        std::vector<std::string> args;
        bool window, no_sound;
        const char* record;
        const char* play = "";
        bool timedemo = false, ignore_checks = false;
    };
    const row rows[] = {
        {{}, false, false, ""},
        {{"--window"}, true, false, ""},
        {{"--window", "--fullscreen"}, false, false, ""},
        {{"--fullscreen", "--window"}, true, false, ""},
        {{"--no-sound"}, false, true, ""},
        {{"--record", "play.txt", "--window"}, true, false, "play.txt"},
        {{"--record=run.txt"}, false, false, "run.txt"},
        {{"--record=--odd.txt"}, false, false, "--odd.txt"},
        {{"--record", "-"}, false, false, "-"},
        {{"--play", "game.txt", "--window"}, true, false, "", "game.txt"},
        {{"--play=game.txt", "--timedemo"}, false, false, "", "game.txt", true},
        {{"--ignore-checks", "--play", "g.txt"}, false, false, "", "g.txt", false, true},
    };
    for (const row& r : rows) {
        const parsed p = parse(r.args);
        const std::string what = r.args.empty() ? "(none)" : r.args[0];
        EXPECT_EQ(p.code, -1) << what << ": " << p.err;
        EXPECT_EQ(p.o.window, r.window) << what;
        EXPECT_EQ(p.o.no_sound, r.no_sound) << what;
        EXPECT_EQ(p.o.record, r.record) << what;
        EXPECT_EQ(p.o.play, r.play) << what;
        EXPECT_EQ(p.o.timedemo, r.timedemo) << what;
        EXPECT_EQ(p.o.ignore_checks, r.ignore_checks) << what;
        EXPECT_EQ(p.out + p.err, "") << what;
    }
}

TEST(sdl_options, help_version_and_unknown_options_end_at_once) {
    struct row {
        std::vector<std::string> args;
        int code;
        const char* out;  // found in standard output
        const char* err;  // found in standard error
    };
    const row rows[] = {
        {{"--help"}, 0, "usage: tav ", ""},
        {{"-h"}, 0, "--no-sound", ""},
        {{"--window", "--help"}, 0, "--record FILE", ""},
        {{"--version"}, 0, "tav ", ""},
        {{"--bogus"}, 2, "", "tav: unknown option '--bogus'"},
        {{"--window", "x"}, 2, "", "unknown option 'x'"},
        {{"--record"}, 2, "", "--record needs a file name"},
        {{"--record="}, 2, "", "unknown option '--record='"},
        // A value that is an option is a forgotten file name.
        {{"--record", "--window"}, 2, "", "--record needs a file name, not the option '--window'"},
        {{"--record", "-h"}, 2, "", "not the option '-h'"},
        {{"--play"}, 2, "", "--play needs a file name"},
        {{"--ignore-checks"}, 2, "", "--ignore-checks goes with --play FILE"},
        {{"--play", "a.txt", "--record", "b.txt"}, 2, "", "--play and --record do not go"},
        // After a bad option, a later --help is not reached.
        {{"-x", "--help"}, 2, "", "unknown option '-x'"},
    };
    for (const row& r : rows) {
        const parsed p = parse(r.args);
        EXPECT_EQ(p.code, r.code) << r.args[0];
        EXPECT_NE(p.out.find(r.out), std::string::npos) << r.args[0] << ": " << p.out;
        EXPECT_NE(p.err.find(r.err), std::string::npos) << r.args[0] << ": " << p.err;
        if (r.code == 2) {
            EXPECT_EQ(p.out, "") << r.args[0];
        } else {
            EXPECT_EQ(p.err, "") << r.args[0];
        }
    }
}

#ifdef TAV_SDL_GAME
// The game itself answers before it opens anything: no display is needed.
TEST(sdl_options, the_game_answers_help_and_version_without_a_display) {
    struct row {
        const char* args;
        int code;
        const char* says;
    };
    const row rows[] = {
        {"--help", 0, "usage: tav "},
        {"--version", 0, "tav 0."},
        {"--frobnicate", 2, "unknown option '--frobnicate'"},
    };
    for (const row& r : rows) {
        const process_result p = run_command(
            std::string("env -u DISPLAY -u WAYLAND_DISPLAY ASAN_OPTIONS=detect_leaks=0 ") +
            shell_quote(TAV_SDL_GAME) + " " + r.args);
        EXPECT_EQ(p.exit_code, r.code) << r.args << "\n" << p.output;
        EXPECT_NE(p.output.find(r.says), std::string::npos) << r.args << "\n" << p.output;
        EXPECT_EQ(p.output.find("cannot create the window"), std::string::npos) << p.output;
    }
}

// --no-sound plays on SDL's silent output: where no audio driver works,
// no box says so, and the game runs until it is stopped.
TEST(sdl_options, no_sound_plays_without_the_sound_boxes) {
    const std::string game_dir = std::string(TAV_BINARY_DIR) + "/game";
    // The run without the option is the counter-check: it shows that the driver name really fails
    // and that the box would be seen.
    for (const char* args : {"--no-sound", ""}) {
        const process_result r = run_command(
            "cd " + shell_quote(game_dir) + " && env -u DISPLAY -u WAYLAND_DISPLAY "
            "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=no_such_driver ASAN_OPTIONS=detect_leaks=0 "
            "timeout 3 " + shell_quote(TAV_SDL_GAME) + " " + args);
        // 124 is what timeout returns when it had to stop the command; a game that ended by itself
        // would give its own code.
        EXPECT_EQ(r.exit_code, 124) << args << "\n" << r.output;
        const bool boxes = r.output.find("status window: DS_ERROR: NODRIVER") != std::string::npos;
        EXPECT_EQ(boxes, *args == '\0') << args << "\n" << r.output;
    }
}
#endif

}  // namespace
