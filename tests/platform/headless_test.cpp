// SPDX-License-Identifier: GPL-2.0-or-later
// tav-headless as a user runs it: options, scripts, boxes, shots and sound.

#include <png.h>

#include "tests/support/harness.h"
#include "tests/support/level_fixture.h"
#include "tests/support/process.h"

namespace {

class headless_test : public game_test {
protected:
    process_result headless(const std::string& args) {
        return run_command(shell_quote(TAV_HEADLESS) + " " + args);
    }
};

TEST_F(headless_test, empty_folder_reports_the_missing_archive) {
    const process_result r = headless("--frames 5");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.output, "box: TAV error: ! resource file is missing or corrupted\n");
}

TEST_F(headless_test, valid_archive_prints_the_load_lines_and_runs) {
    install(minimal_game());
    const process_result r = headless("--frames 5 --no-sound");
    EXPECT_EQ(r.exit_code, 0);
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
        const std::string script = "# a comment\n3 move 10 20\n4 down\n5 char 113\n";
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
    };
    for (const row& r : rows) {
        const std::string s = r.script;
        write_file("bad.txt", bytes(s.begin(), s.end()));
        const process_result p = headless("--frames 5 --input bad.txt");
        EXPECT_NE(p.exit_code, 0) << r.script;
        EXPECT_NE(p.output.find(r.says), std::string::npos) << p.output;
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
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(wav[22], 1);                      // mono
    EXPECT_EQ(wav[24] | (wav[25] << 8), 44100 & 0xFFFF);
    EXPECT_EQ(wav[34], 8);                      // bits per sample
}

TEST_F(headless_test, bad_options_are_refused_before_the_run) {
    install(minimal_game());
    struct row {
        const char* args;
        const char* says;
    };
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
    const std::string quiet = " 2>/dev/null";
    for (const char* args : {"--help", "-h", "--frames 3 --help"}) {
        const process_result p = headless(args + quiet);
        EXPECT_EQ(p.exit_code, 0) << args;
        EXPECT_EQ(p.output.rfind("usage: tav-headless --frames N", 0), 0u) << p.output;
        EXPECT_NE(p.output.find("--no-sound"), std::string::npos) << p.output;
    }
    const process_result v = headless("--version" + quiet);
    EXPECT_EQ(v.exit_code, 0);
    EXPECT_EQ(v.output.rfind("tav-headless ", 0), 0u) << v.output;
    EXPECT_EQ(v.output.back(), '\n');
}

}  // namespace
