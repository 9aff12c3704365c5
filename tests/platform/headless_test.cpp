// SPDX-License-Identifier: GPL-2.0-or-later
// tav-headless as a user runs it: options, scripts, boxes, shots and sound.

#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/sim/script.h"
#include "tests/support/harness.h"
#include "tests/support/level_fixture.h"
#include "tests/support/process.h"

namespace {

// Each test starts tav-headless as a child process through headless() and judges it from outside,
// by exit code, printed text and the files left behind. Scripts, recordings, shots and sound go by
// plain file names, so child and test must share one current folder. The tests expect 0 for a run
// that ends normally, 2 for refused options or damaged recordings and 3 for a replay that drifts.
// Where input must be refused early, the absence of "rhf_load" in the output shows that the game
// had not begun to load.
class headless_test : public game_test {
protected:
    // Only the program's path is quoted. The arguments reach the shell as they are, so it splits
    // them at spaces and obeys redirections, which the help test relies on.
    process_result headless(const std::string& args) {
        return run_command(shell_quote(TAV_HEADLESS) + " " + args);
    }
};

std::string text_of(const bytes& b) { return std::string(b.begin(), b.end()); }

size_t count_of(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The last line of a text that ends with a line break.
std::string last_line(const std::string& text) {
    const size_t before = text.rfind('\n', text.size() - 2);
    return text.substr(before == std::string::npos ? 0 : before + 1);
}

// tav-headless started as a process of its own, with the signals as a
// terminal leaves them (a shell's background job would ignore SIGINT).
pid_t headless_start(const std::vector<std::string>& args, const std::string& log) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(out, 2);
        std::vector<char*> argv{const_cast<char*>(TAV_HEADLESS)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(TAV_HEADLESS, argv.data());
        _exit(127);
    }
    return pid;
}

TEST_F(headless_test, empty_folder_reports_the_missing_archive) {
    const process_result r = headless("--frames 5");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.output, "box: TAV error: ! resource file is missing or corrupted\n");
}

TEST_F(headless_test, valid_archive_prints_the_load_lines_and_runs) {
    install(minimal_game());
    const process_result r = headless("--frames 5 --no-sound");
    EXPECT_EQ(r.exit_code, 0);
    // The whole output is compared, so one extra line fails the test. The size is summed from the
    // fixtures and follows them when they change, and the two sound boxes are what --no-sound
    // brings without ending the run.
    EXPECT_EQ(r.output,
              ". [rhf_load] datasize=" + std::to_string(768 + minimal_level().size() +
                                                        solid_image(128, 128, 3).size()) +
                  "\n. mem_alloc succesful\n\n"
                  "box: status window: DS_ERROR: NODRIVER\n"
                  "box: status window: Cannot initialize Direct Sound!\n");
}

TEST_F(headless_test, script_events_arrive_before_their_pass) {
    install(minimal_game());
    write_file("input.txt", bytes{});
    {
        // A byte-order mark, and comments after events.
        const std::string script =
            "\xEF\xBB\xBF# a comment\n3 move 10 20 # aim\n4 down #fire\n5 char 113\t# end\n";
        write_file("input.txt", bytes(script.begin(), script.end()));
    }
    // The typed key in pass 5 ends the run there: pass 6's shot never comes.
    const process_result r =
        headless("--frames 50 --input input.txt --shot 5:a.png --shot 6:b.png");
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_FALSE(read_file("a.png").empty());
    EXPECT_TRUE(read_file("b.png").empty());
}

TEST_F(headless_test, malformed_script_lines_are_reported_with_their_number) {
    install(minimal_game());
    struct row {
        const char* script;
        const char* says;
    };
    const row rows[] = {
        {"1 move 10\n", "line 1: move needs X and Y"},
        {"# ok\n\n0 down\n", "line 3: expected a pass number"},
        {"2 jump\n", "line 1: unknown event 'jump'"},
        {"2 up 7\n", "line 1: unexpected '7'"},
        {"x down\n", "line 1: expected a pass number"},
        // What the terminal would take as its own codes comes back escaped,
        // and a zero byte no longer cuts the message short.
        {"2 \x1b]0;owned\x07jump\n", "line 1: unknown event '\\x1B]0;owned\\x07jump'"},
        {"2 ju\x01mp\n", "line 1: unknown event 'ju\\x00mp'"},
        {"2 up \x9b" "31m\n", "line 1: unexpected '\\x9B31m' at the end"},
    };
    for (const row& r : rows) {
        std::string s = r.script;
        if (s == "2 ju\x01mp\n") s[4] = '\0';
        write_file("bad.txt", bytes(s.begin(), s.end()));
        const process_result p = headless("--frames 5 --input bad.txt");
        EXPECT_NE(p.exit_code, 0) << r.script;
        EXPECT_NE(p.output.find(r.says), std::string::npos) << p.output;
        EXPECT_EQ(p.output.find('\x1b'), std::string::npos) << p.output;
        EXPECT_EQ(p.output.find("rhf_load"), std::string::npos) << "game started";
    }
}

// A damaged recording is refused before the game starts.
TEST_F(headless_test, damaged_recordings_are_refused_with_the_line) {
    install(minimal_game());
    struct row {
        const char* script;
        const char* says;
    };
    const row rows[] = {
        {"# TAV 0.1.0 recording\n5 move 1 2\n6 down\n4 up\n",
         "line 4: pass 4 after pass 6 of line 3: the passes must not go back"},
        {"3 down\n60 check 0123456789abcdef\n61 teleport 3\n", "line 3: unknown event 'teleport'"},
        {"60 check 0123456789abc\n", "line 1: check needs a hash of 16 hex digits"},
        {"60 check\n", "line 1: check needs a hash of 16 hex digits"},
        {"60 check 0123456789abcdeg\n", "line 1: check needs a hash of 16 hex digits"},
        {"60 check 0123456789abcdef 7\n", "line 1: unexpected '7'"},
        {"60 check 0123456789abcdef\n60 check 0123456789abcdef\n",
         "line 2: a second check for pass 60"},
        {"7 ticks\n", "line 1: ticks needs a count"},
        // More than a second's worth is more than any clock owes a pass.
        {"7 ticks 62\n8 ticks 63\n", "line 2: ticks needs a count from 0 to 62"},
        {"7 ticks 65535\n", "line 1: ticks needs a count from 0 to 62"},
        {"7 ticks 2\n7 ticks 3\n", "line 2: a second ticks line for pass 7"},
    };
    for (const row& r : rows) {
        const std::string s = r.script;
        write_file("bad.txt", bytes(s.begin(), s.end()));
        const process_result p = headless("--frames 5 --input bad.txt");
        EXPECT_EQ(p.exit_code, 2) << r.script;
        EXPECT_NE(p.output.find("bad.txt: " + std::string(r.says)), std::string::npos)
            << p.output;
        EXPECT_EQ(p.output.find("rhf_load"), std::string::npos) << "game started";
    }
}

// A run recorded by tav-headless replays with every check; one move
// changed is caught at the first check after it, and a recording from
// another version says so.
TEST_F(headless_test, a_replay_that_drifts_stops_at_the_check_after_the_change) {
    install(minimal_game());
    const std::string input = "2 move 100 200\n3 down\n60 move 5 5\n70 move 300 100\n150 up\n";
    write_file("input.txt", bytes(input.begin(), input.end()));
    ASSERT_EQ(headless("--frames 200 --input input.txt --record rec.txt").exit_code, 0);
    const bytes recorded = read_file("rec.txt");
    std::string text(recorded.begin(), recorded.end());
    ASSERT_NE(text.find("\n180 check "), std::string::npos) << text;
    const process_result same = headless("--frames 200 --input rec.txt");
    EXPECT_EQ(same.exit_code, 0) << same.output;
    EXPECT_EQ(same.output.find("desync"), std::string::npos) << same.output;
    // Cut short where a message and a check share the last pass, the
    // limit's quit takes the message's place: that pass is not checked.
    ASSERT_NE(text.find("\n60 move 5 5\n60 check "), std::string::npos) << text;
    EXPECT_EQ(headless("--frames 60 --input rec.txt").exit_code, 0);

    auto edited = [&](const std::string& from, const std::string& to) {
        std::string t = text;
        const size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) t.replace(at, from.size(), to);
        write_file("edited.txt", bytes(t.begin(), t.end()));
    };
    edited("\n70 move 300 100\n", "\n70 move 301 100\n");
    const process_result moved = headless("--frames 200 --input edited.txt");
    EXPECT_EQ(moved.exit_code, 3) << moved.output;
    const std::string expected = text.substr(text.find("\n120 check ") + 11, 16);
    EXPECT_NE(moved.output.find("desync at pass 120: expected " + expected + " got "),
              std::string::npos) << moved.output;
    EXPECT_EQ(moved.output.find("was recorded by"), std::string::npos) << moved.output;
    // Played on, it says where it drifted and ends as the game does.
    const process_result on = headless("--frames 200 --input edited.txt --ignore-checks");
    EXPECT_EQ(on.exit_code, 0) << on.output;
    EXPECT_NE(on.output.find("note: desync at pass 120"), std::string::npos) << on.output;

    text.replace(text.find("# TAV " TAV_VERSION " "), 7 + std::string(TAV_VERSION).size(),
                 "# TAV 0.0.1 ");
    edited("\n70 move 300 100\n", "\n70 move 301 100\n");
    const process_result old = headless("--frames 200 --input edited.txt");
    EXPECT_EQ(old.exit_code, 3);
    EXPECT_NE(old.output.find("edited.txt was recorded by TAV 0.0.1; this is TAV " TAV_VERSION),
              std::string::npos) << old.output;
    // A version made of terminal codes is shown escaped.
    text.replace(text.find("# TAV 0.0.1 "), 12, "# TAV \x1b]2;x\x07 ");
    edited("\n70 move 300 100\n", "\n70 move 301 100\n");
    const process_result odd = headless("--frames 200 --input edited.txt");
    EXPECT_NE(odd.output.find("recorded by TAV \\x1B]2;x\\x07; this is"), std::string::npos)
        << odd.output;
    EXPECT_EQ(odd.output.find('\x1b'), std::string::npos) << odd.output;
}

// A recording names the data it was played with; a replay against other
// data or from another version says so in one line before the start, and
// plays. One without those lines (older recordings, scripts) says nothing.
TEST_F(headless_test, a_recording_of_other_data_or_version_is_told_then_played) {
    install(minimal_game());
    const std::string input = "2 move 100 200\n3 down\n70 move 300 100\n";
    write_file("input.txt", bytes(input.begin(), input.end()));
    ASSERT_EQ(headless("--frames 130 --input input.txt --record rec.txt").exit_code, 0);
    const bytes recorded = read_file("rec.txt");
    const std::string text(recorded.begin(), recorded.end());
    const size_t data = text.find("\n# data nur.rhf ");
    ASSERT_NE(data, std::string::npos) << text;
    const std::string line = text.substr(data + 1, text.find('\n', data + 1) - data - 1);
    // Eight hex digits a file.
    ASSERT_EQ(line.size(), std::string("# data nur.rhf 01234567 output.vrk 01234567").size())
        << line;
    const std::string version_line = "# TAV " TAV_VERSION " ";

    struct row {
        const char* what;
        std::string from, to;  // in the recording
        bool other_archive;    // and another nur.rhf in the folder
        const char* says;      // "" for nothing
    };
    const row rows[] = {
        {"the same", "", "", false, ""},
        {"other archive", "", "", true, "was recorded with another nur.rhf; this is TAV "},
        {"other music", " output.vrk ", " output.vrk f", false,
         "was recorded with another output.vrk; this is TAV "},
        {"other version", version_line, "# TAV 0.0.1 ", false,
         "rec2.txt was recorded by TAV 0.0.1; this is TAV " TAV_VERSION " with the data here"},
        {"version and archive", version_line, "# TAV 0.0.1 ", true,
         "was recorded by TAV 0.0.1 with another nur.rhf; this is"},
        {"no data line", line + "\n", "", true, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        std::string t = text;
        if (!r.from.empty()) t.replace(t.find(r.from), r.from.size(), r.to);
        write_file("rec2.txt", bytes(t.begin(), t.end()));
        if (r.other_archive) {
            std::vector<archive_item> items = minimal_game();
            items.push_back({"EXTRA.HPX", solid_image(4, 4, 1)});
            install(items);
        } else {
            install(minimal_game());
        }
        const process_result p = headless("--frames 130 --no-sound --input rec2.txt");
        const std::string says = r.says;
        if (says.empty()) {
            EXPECT_EQ(p.output.find("was recorded"), std::string::npos) << p.output;
            continue;
        }
        const size_t at = p.output.find(says);
        ASSERT_NE(at, std::string::npos) << p.output;
        EXPECT_EQ(p.output.rfind("tav-headless: ", at), p.output.rfind('\n', at) + 1)
            << "one line of its own\n" << p.output;
        // Before the start, and then the game plays.
        EXPECT_LT(at, p.output.find("rhf_load")) << p.output;
        EXPECT_NE(p.output.find("mem_alloc succesful"), std::string::npos) << p.output;
    }
}

TEST_F(headless_test, shot_is_the_screen_through_the_palette) {
    install(minimal_game());
    const process_result r = headless("--frames 3 --no-sound --shot 2:s.png");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, "s.png"));
    // libpng converts to the format asked for, here three bytes a pixel in the order red, green,
    // blue. It must be set before PNG_IMAGE_SIZE, which works out the buffer from it.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    EXPECT_EQ(image.width, 800u);
    EXPECT_EQ(image.height, 600u);
    // Colour 0 of the test palette is (0, 0, 63) -> (0, 0, 252) in the side
    // columns.
    EXPECT_EQ(rgb[0], 0);
    EXPECT_EQ(rgb[2], 252);
}

TEST_F(headless_test, audio_file_is_an_8_bit_mono_wav) {
    install(minimal_game());
    const process_result r = headless("--frames 3 --audio out.wav");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const bytes wav = read_file("out.wav");
    // The header bytes are indexed below, so a shorter file has to stop the test here.
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(wav[22], 1);                      // mono
    // WAV numbers are little-endian: 68 + 172 * 256 = 44100. The rate field has four bytes, but
    // this value fits in the lower two, so the mask changes nothing.
    EXPECT_EQ(wav[24] | (wav[25] << 8), 44100 & 0xFFFF);
    EXPECT_EQ(wav[34], 8);                      // bits per sample
}

TEST_F(headless_test, bad_options_are_refused_before_the_run) {
    install(minimal_game());
    struct row {
        const char* args;
        const char* says;
    };
    // "--shot 3" is refused for its form before the missing --frames is noticed. Shots are held
    // against the limit once all options are read, as the last row shows by giving --frames at the
    // end.
    const row rows[] = {
        {"", "--frames N is required"},
        {"--frames 0", "bad --frames"},
        {"--frames x", "bad --frames"},
        {"--shot 3", "--shot takes K:FILE.png"},
        {"--frames 2 --shot", "unknown or incomplete option --shot"},
        {"--frames 2 --bogus", "unknown or incomplete option --bogus"},
        // A shot after the last pass would never be taken.
        {"--frames 5 --shot 6:late.png", "--shot 6 is beyond --frames 5"},
        {"--shot 2:a.png --shot 9:b.png --frames 8", "--shot 9 is beyond --frames 8"},
    };
    for (const row& r : rows) {
        const process_result p = headless(r.args);
        EXPECT_EQ(p.exit_code, 2) << r.args;
        // The usage text must follow directly after the one-line reason.
        EXPECT_NE(p.output.find(std::string("tav-headless: ") + r.says + "\nusage: "),
                  std::string::npos) << r.args << "\n" << p.output;
        EXPECT_EQ(p.output.find("rhf_load"), std::string::npos) << r.args;
    }
    // The last pass itself is a pass like any other.
    EXPECT_EQ(headless("--frames 5 --no-sound --shot 5:last.png").exit_code, 0);
    EXPECT_FALSE(read_file("last.png").empty());
}

// Help and version go to standard output and end with 0, whatever follows.
TEST_F(headless_test, help_and_version_are_answered_on_standard_output) {
    // With standard error thrown away, text that still arrives must have come through standard
    // output.
    const std::string quiet = " 2>/dev/null";
    for (const char* args : {"--help", "-h", "--frames 3 --help"}) {
        const process_result p = headless(args + quiet);
        EXPECT_EQ(p.exit_code, 0) << args;
        // rfind with position 0 tries no place but the start, so this asks whether the output
        // begins with the usage line.
        EXPECT_EQ(p.output.rfind("usage: tav-headless --frames N", 0), 0u) << p.output;
        EXPECT_NE(p.output.find("--no-sound"), std::string::npos) << p.output;
    }
    const process_result v = headless("--version" + quiet);
    EXPECT_EQ(v.exit_code, 0);
    EXPECT_EQ(v.output.rfind("tav-headless ", 0), 0u) << v.output;
    EXPECT_EQ(v.output.back(), '\n');
}

// However the run is ended, the recording holds every pass up to its last
// checkpoint and replays to there: a signal ends it as the quit message
// does, with the file written to its end; a kill leaves it whole to its
// last checkpoint.
TEST_F(headless_test, a_recording_survives_whatever_ends_the_run) {
    install(minimal_game());
    for (const int sig : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
        SCOPED_TRACE(strsignal(sig));
        std::filesystem::remove("rec.txt");
        const pid_t pid = headless_start({"--frames", "100000000", "--no-sound", "--record",
                                          "rec.txt"}, "run.log");
        ASSERT_GT(pid, 0);
        // Written as the game goes: checkpoints come while it runs.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (count_of(text_of(read_file("rec.txt")), " check ") < 3 &&
               std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(pid, sig);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        const std::string text = text_of(read_file("rec.txt"));
        ASSERT_GE(count_of(text, " check "), 3u) << text_of(read_file("run.log"));
        ASSERT_EQ(text.back(), '\n');
        script s;
        std::string error;
        ASSERT_TRUE(parse_script(text, &s, &error)) << error;
        uint32_t frames = s.checks.back().pass;
        if (sig == SIGKILL) {
            EXPECT_TRUE(WIFSIGNALED(status));
            EXPECT_NE(last_line(text).find(" check "), std::string::npos) << last_line(text);
        } else {
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 0) << text_of(read_file("run.log"));
            // The quit message the signal became, and the closing comment.
            ASSERT_FALSE(s.events.empty());
            EXPECT_EQ(s.events.back().msg.message, WM_QUIT);
            frames = s.events.back().pass;
            EXPECT_EQ(last_line(text), "# " + std::to_string(frames) +
                                           " passes: tav-headless --frames " +
                                           std::to_string(frames + 1) +
                                           " --input FILE replays them\n");
        }
        const process_result replay =
            headless("--frames " + std::to_string(frames + 1) + " --no-sound --input rec.txt");
        EXPECT_EQ(replay.exit_code, 0) << replay.output;
        EXPECT_EQ(replay.output.find("desync"), std::string::npos) << replay.output;
    }
}

// A write that fails (a full disk, here a limit on the size of the files
// the run may write) is said once and ends the run with exit code 2: the
// recording stays valid to its last whole line, and a screenshot or sound
// file that was cut is not left behind.
TEST_F(headless_test, a_write_that_fails_ends_the_run_with_one_message) {
    install(minimal_game());
    std::string moves;
    for (uint32_t pass = 1; pass <= 3000; ++pass) {
        moves += std::to_string(pass) + " move " + std::to_string(pass % 600) + " " +
                 std::to_string(300 + pass % 200) + "\n";
    }
    write_file("moves.txt", bytes(moves.begin(), moves.end()));
    struct row {
        const char* args;
        uint32_t limit;
        const char* file;
        const char* says;
    };
    const row rows[] = {
        {"--frames 3000 --no-sound --input moves.txt --record rec.txt", 3000, "rec.txt",
         "tav-headless: cannot write the recording "},
        {"--frames 3000 --audio out.wav", 20000, "out.wav", "tav-headless: cannot write "},
        {"--frames 5 --no-sound --shot 3:s.png", 1500, "s.png", "tav-headless: cannot write "},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.args);
        const process_result p = run_command(
            "trap '' XFSZ; prlimit --fsize=" + std::to_string(r.limit) + " " +
            shell_quote(TAV_HEADLESS) + " " + r.args);
        EXPECT_EQ(p.exit_code, 2) << p.output;
        EXPECT_EQ(count_of(p.output, r.says), 1u) << p.output;
        EXPECT_EQ(count_of(p.output, "cannot write"), 1u) << p.output;
        if (std::string(r.file) != "rec.txt") {
            EXPECT_FALSE(std::filesystem::exists(r.file)) << "a cut file was left";
            continue;
        }
        // Ended at once, not after the 3000 passes.
        const std::string text = text_of(read_file(r.file));
        ASSERT_FALSE(text.empty());
        EXPECT_LE(text.size(), r.limit);
        EXPECT_EQ(text.back(), '\n') << "cut mid-line";
        script s;
        std::string error;
        ASSERT_TRUE(parse_script(text, &s, &error)) << error;
        ASSERT_FALSE(s.checks.empty()) << text;
        EXPECT_LT(s.checks.back().pass, 1500u);
        const process_result replay = headless("--frames " + std::to_string(s.checks.back().pass) +
                                               " --no-sound --input " + r.file);
        EXPECT_EQ(replay.exit_code, 0) << replay.output;
        EXPECT_EQ(replay.output.find("desync"), std::string::npos) << replay.output;
    }
}

// An output never takes the place of a file the run reads, however it is
// named, and is never anything but a regular file: each is refused before
// the game starts, with exit code 2, and the data stays as it was.
TEST_F(headless_test, outputs_that_would_destroy_inputs_are_refused) {
    install(minimal_game());
    write_file("input.txt", bytes{'1', ' ', 'd', 'o', 'w', 'n', '\n'});
    const bytes archive = read_file("nur.rhf");
    const bytes module = read_file("output.vrk");
    ASSERT_FALSE(module.empty());
    std::filesystem::create_symlink("nur.rhf", "link.rhf");
    std::filesystem::create_directory("sub");
    std::filesystem::create_directory("elsewhere");
    ASSERT_EQ(mkfifo("fifo", 0644), 0);
    const std::string here = std::filesystem::current_path().string();
    struct row {
        const char* args;
        std::string says;
    };
    const row rows[] = {
        {"--record nur.rhf", "--record " + here + "/nur.rhf is a file this run reads"},
        {"--shot 5:nur.rhf --audio output.vrk", "--audio " + here + "/output.vrk is a file"},
        {"--shot 5:nur.rhf", "--shot 5 " + here + "/nur.rhf is a file this run reads"},
        {"--record link.rhf", "link.rhf is a file this run reads"},
        {"--record sub/../nur.rhf", "sub/../nur.rhf is a file this run reads"},
        {"--input input.txt --record input.txt", "input.txt is a file this run reads"},
        // The game's folder chosen through TAV_DATA_DIR, from another one.
        {"--record ../nur.rhf", "elsewhere/../nur.rhf is a file this run reads"},
        {"--record fifo", "fifo is not a regular file"},
        {"--audio fifo", "fifo is not a regular file"},
        {"--shot 2:fifo", "fifo is not a regular file"},
        {"--record sub", "sub is not a regular file"},
        {"--record --no-sound", "--record needs a file name, not the option --no-sound"},
        {"--audio -x", "--audio needs a file name, not the option -x"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.args);
        const bool away = std::string(r.args) == "--record ../nur.rhf";
        const process_result p = run_command(
            std::string(away ? "cd elsewhere && TAV_DATA_DIR=.. " : "") + "timeout 20 " +
            shell_quote(TAV_HEADLESS) + " --frames 5 " + r.args);
        EXPECT_EQ(p.exit_code, 2) << p.output;
        EXPECT_NE(p.output.find(r.says), std::string::npos) << p.output;
        EXPECT_EQ(p.output.find("rhf_load"), std::string::npos) << "the game started";
        EXPECT_EQ(read_file("nur.rhf"), archive);
        EXPECT_EQ(read_file("output.vrk"), module);
    }
}

// A WAV file holds 4 GiB: a run that would make more sound is refused
// before it starts, by its passes or by a recording's pace.
TEST_F(headless_test, sound_beyond_what_a_wav_file_holds_is_refused_at_once) {
    install(minimal_game());
    std::string paced;
    for (uint32_t pass = 1; pass <= 100000; ++pass) paced += std::to_string(pass) + " ticks 62\n";
    write_file("paced.txt", bytes(paced.begin(), paced.end()));
    for (const char* args : {"--frames 7000000 --audio a.wav",
                             "--frames 100000 --input paced.txt --audio a.wav"}) {
        const process_result p = headless(args);
        EXPECT_EQ(p.exit_code, 2) << args;
        EXPECT_NE(p.output.find("make more sound than a WAV file holds"), std::string::npos)
            << p.output;
        EXPECT_EQ(p.output.find("rhf_load"), std::string::npos) << args;
        EXPECT_FALSE(std::filesystem::exists("a.wav"));
    }
    // The same pace over fewer passes is a sound file like any other.
    EXPECT_EQ(headless("--frames 20 --input paced.txt --audio a.wav").exit_code, 0);
    EXPECT_GT(read_file("a.wav").size(), 20u * 62 * 705);
}

// A script longer than any game is refused where it passes the size, with
// the line, before the run; read line by line, it is never held whole.
TEST_F(headless_test, a_script_longer_than_any_game_is_refused) {
    install(minimal_game());
    {
        std::FILE* f = std::fopen("long.txt", "wb");
        ASSERT_NE(f, nullptr);
        const std::string comment = "# " + std::string(1021, 'x') + "\n";
        for (int i = 0; i < 33 * 1024; ++i) std::fputs(comment.c_str(), f);
        std::fclose(f);
    }
    const process_result p = headless("--frames 5 --input long.txt");
    EXPECT_EQ(p.exit_code, 2);
    EXPECT_NE(p.output.find("long.txt: line 32769: the script goes on past 32 MiB"),
              std::string::npos) << p.output;
    EXPECT_EQ(p.output.find("rhf_load"), std::string::npos);
}

}  // namespace
