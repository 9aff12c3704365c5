// SPDX-License-Identifier: GPL-2.0-or-later
// The recorder on its own, and a game recorded on the sim and replayed.

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/app.h"
#include "platform/common/recorder.h"
#include "platform/sim/script.h"
#include "tests/support/harness.h"
#include "tests/support/objects_fixture.h"

namespace {

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The lines that are not comments.
std::string body(const std::string& text) {
    std::istringstream in(text);
    std::string line, out;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] != '#') out += line + "\n";
    }
    return out;
}

uint64_t hashes_given;
uint64_t counting_hash() { return ++hashes_given; }

class recorder_test : public game_test {};

TEST_F(recorder_test, writes_what_was_taken_with_ticks_and_checks) {
    ASSERT_TRUE(recorder_open("rec.txt", "# about this one\n"));
    // Created at once, with its comments.
    EXPECT_EQ(file_text("rec.txt").rfind("# TAV " TAV_VERSION " recording of ", 0), 0u);
    hashes_given = 0;
    recorder_take(1, plat_msg{1, WM_MOUSEMOVE, 0, (20u << 16) | 10u});
    recorder_pass_end(1, 1, counting_hash, false);
    recorder_take(2, plat_msg{1, WM_LBUTTONDOWN, 1, 0});
    recorder_pass_end(2, 3, counting_hash, false);  // two ticks in one wait
    recorder_take(3, plat_msg{1, WM_KEYDOWN, 81, 0});  // nothing for the script
    recorder_pass_end(3, 3, counting_hash, false);     // no tick at all
    recorder_take(4, plat_msg{1, WM_DESTROY, 0, 0});   // its quit comes next
    const std::string to_60 =
        "1 move 10 20\n2 down\n2 ticks 2\n3 ticks 0\n5 quit\n7 rdown\n8 rup\n"
        "9 up\n10 char 65535\n60 check 0000000000000001\n";
    for (uint32_t pass = 4; pass <= 120; ++pass) {
        if (pass == 5) recorder_take(5, plat_msg{0, WM_QUIT, 0, 0});
        if (pass == 7) recorder_take(7, plat_msg{1, WM_RBUTTONDOWN, 0, 0});
        if (pass == 8) recorder_take(8, plat_msg{1, WM_RBUTTONUP, 0, 0});
        if (pass == 9) recorder_take(9, plat_msg{1, WM_LBUTTONUP, 0, 0});
        if (pass == 10) recorder_take(10, plat_msg{1, WM_CHAR, 0x1F600, 0});
        if (pass == 100) recorder_take(100, plat_msg{1, WM_LBUTTONDOWN, 1, 0});
        recorder_pass_end(pass, pass, counting_hash, false);
        // Written as it goes: each checkpoint's pass ends with every line
        // up to it in the file, and nothing after it.
        if (pass == 59) {
            EXPECT_EQ(body(file_text("rec.txt")), "") << pass;
        }
        if (pass == 60 || pass == 119) {
            EXPECT_EQ(body(file_text("rec.txt")), to_60) << pass;
        }
    }
    EXPECT_EQ(body(file_text("rec.txt")), to_60 + "100 down\n120 check 0000000000000002\n");
    EXPECT_EQ(file_text("rec.txt").find("passes:"), std::string::npos)
        << "the count of passes comes at the end";
    ASSERT_TRUE(recorder_flush());
    const std::string text = file_text("rec.txt");
    EXPECT_NE(text.find("\n# about this one\n"), std::string::npos) << text;
    EXPECT_EQ(body(text), to_60 + "100 down\n120 check 0000000000000002\n");
    EXPECT_EQ(text.substr(text.rfind('\n', text.size() - 2) + 1),
              "# 120 passes: tav-headless --frames 121 --input FILE replays them\n");
    EXPECT_EQ(hashes_given, 2u) << "the hash is asked for only where it is written";
    // What it writes, tav-headless reads.
    script s;
    std::string error;
    ASSERT_TRUE(parse_script(text, &s, &error)) << error;
    EXPECT_EQ(s.version, TAV_VERSION);
    EXPECT_EQ(s.events.size(), 8u);
    ASSERT_EQ(s.ticks.size(), 2u);
    EXPECT_EQ(s.ticks[1].pass, 3u);
    EXPECT_EQ(s.ticks[1].ticks, 0u);
    ASSERT_EQ(s.checks.size(), 2u);
    EXPECT_EQ(s.checks[1].hash, 2u);
}

TEST_F(recorder_test, game_over_writes_the_file_once) {
    ASSERT_TRUE(recorder_open("rec.txt"));
    recorder_take(1, plat_msg{1, WM_LBUTTONDOWN, 1, 0});
    recorder_pass_end(1, 1, counting_hash, true);
    EXPECT_EQ(body(file_text("rec.txt")), "1 down\n");
    recorder_take(2, plat_msg{1, WM_LBUTTONUP, 0, 0});
    recorder_pass_end(2, 2, counting_hash, true);
    EXPECT_EQ(body(file_text("rec.txt")), "1 down\n") << "only the first game-over pass writes";
}

TEST_F(recorder_test, a_file_that_cannot_be_written_is_refused_at_open) {
    EXPECT_FALSE(recorder_open("no/such/folder/rec.txt"));
    EXPECT_FALSE(recorder_active());
    EXPECT_TRUE(recorder_flush());  // nothing to write
}

uint32_t listened_pass;
uint64_t listened_hash;
void listen(uint32_t pass, uint64_t hash) {
    listened_pass = pass;
    listened_hash = hash;
}

TEST_F(recorder_test, a_listener_gets_the_checkpoints_without_a_file) {
    recorder_on_check(listen);
    hashes_given = 0;
    for (uint32_t pass = 1; pass <= 61; ++pass) recorder_pass_end(pass, pass, counting_hash, false);
    EXPECT_EQ(listened_pass, 60u);
    EXPECT_EQ(listened_hash, 1u);
}

// While the gate is closed a tick waits; it runs once the frame loop waits
// for the clock, and is counted then.
std::atomic<int> phase;
std::atomic<int> phase_seen;
void note_phase(uint32_t, uint32_t, uintptr_t, uintptr_t, uintptr_t) { phase_seen = phase.load(); }

TEST_F(recorder_test, the_gate_holds_ticks_from_the_end_of_a_pass_to_the_wait) {
    ASSERT_TRUE(recorder_open("rec.txt"));
    EXPECT_EQ(recorder_gate_close(), 0u);
    phase = 1;
    std::thread clock([] { recorder_run_tick(note_phase, 1, 0); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    phase = 2;
    recorder_gate_open();
    clock.join();
    EXPECT_EQ(phase_seen, 2);
    EXPECT_EQ(recorder_gate_close(), 1u);
    recorder_gate_open();
}

// A frame loop stalled past a second gets no more than a second's worth
// of ticks in that pass, so the recording holds no pace that a script may
// not; the next pass counts afresh.
std::atomic<uint32_t> ticks_run;
void count_tick(uint32_t, uint32_t, uintptr_t, uintptr_t, uintptr_t) { ++ticks_run; }

TEST_F(recorder_test, a_pass_takes_at_most_a_seconds_worth_of_ticks) {
    ASSERT_TRUE(recorder_open("rec.txt"));
    ticks_run = 0;
    recorder_gate_open();
    for (int i = 0; i < 100; ++i) recorder_run_tick(count_tick, 1, 0);
    EXPECT_EQ(ticks_run, RECORDER_MAX_TICKS);
    EXPECT_EQ(recorder_gate_close(), RECORDER_MAX_TICKS);
    recorder_gate_open();
    for (int i = 0; i < 3; ++i) recorder_run_tick(count_tick, 1, 0);
    EXPECT_EQ(recorder_gate_close(), RECORDER_MAX_TICKS + 3);
    recorder_gate_open();
}

// The sim's clock with two ticks to a wait, recorded; replayed on the
// default clock of one tick a wait, the recording's pace and checks hold.
TEST_F(recorder_test, a_game_on_an_uneven_clock_replays_at_its_pace) {
    install(object_game());
    ASSERT_TRUE(recorder_open("rec.txt"));
    sim_set_ticks_per_wait(2);
    sim_set_frame_limit(400);
    for (uint32_t pass = 2; pass < 300; pass += 7) {
        sim_post_at(pass, sim_mouse_move(pass % 600, 300 + pass % 100));
    }
    sim_post_at(5, sim_message(WM_LBUTTONDOWN, 1));
    sim_post_at(200, sim_message(WM_LBUTTONUP));
    ASSERT_EQ(sim_run(), 0);
    const std::string text = file_text("rec.txt");
    script s;
    std::string error;
    ASSERT_TRUE(parse_script(text, &s, &error)) << error;
    ASSERT_EQ(s.checks.size(), 6u);
    ASSERT_FALSE(s.ticks.empty());
    EXPECT_EQ(s.ticks[0].ticks, 2u);

    auto replay = [&](const script& r) {
        sim_reset();
        tav_reset();
        sim_set_frame_limit(400);
        for (const script_event& e : r.events) script_post(e);
        for (const script_ticks& t : r.ticks) sim_pace_ticks(t.pass, t.ticks);
        for (const script_check& c : r.checks) sim_expect_check(c.pass, c.hash);
        return sim_run();
    };
    EXPECT_EQ(replay(s), 0);
    EXPECT_EQ(sim_checks_passed(), 6u);
    EXPECT_EQ(sim_first_desync().pass, 0u);
    EXPECT_EQ(sim_ticks(), 800u);

    // Without its pace the gun fires at other passes: the first check
    // tells, and the run ends there.
    script unpaced = s;
    unpaced.ticks.clear();
    EXPECT_EQ(replay(unpaced), 3);
    EXPECT_EQ(sim_first_desync().pass, 60u);
    EXPECT_EQ(sim_passes(), 60u);
    EXPECT_EQ(sim_first_desync().expected, s.checks[0].hash);
}

}  // namespace
