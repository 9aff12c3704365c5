// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/common/replay.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

#include "platform/common/audio_ring.h"
#include "platform/common/backend.h"
#include "platform/common/keys.h"
#include "platform/common/queue.h"
#include "platform/common/replay_checks.h"
#include "platform/common/services.h"

namespace {

using steady = std::chrono::steady_clock;

// The clock's ticks that no game tick has used yet, at most a second's: a
// replay that fell behind (a slow frame, a box) catches up, but not in a
// burst of more than that.
constexpr uint8_t PACE_MAX = 62;

struct player_state {
    replay_options options;
    std::vector<script_event> events;
    size_t next_event = 0;
    std::map<uint32_t, uint32_t> ticks;  // pass -> ticks, where not 1
    uint32_t last_pass = 0;              // the recording's
    uint32_t ticks_in_pass = 0;          // game ticks since the last pass ended
    uint32_t passes = 0;                 // passes ended
    uint32_t fast_passes = 0;            // of them, fast
    bool paused = false;
    bool fast = false;
    bool ending = false;  // the viewer ended it, or the window was closed
    std::string title;
    steady::time_point started{};
    steady::time_point stopped{};
};

player_state player;
void (*show_title)(const char*) = nullptr;  // kept from before the start
// Set before the clock's thread starts, read by it.
std::atomic<bool> playing{false};
std::atomic<uint8_t> pace{0};

void hold_sound() { audio_ring_hold(player.paused || player.fast); }

// Ticks of the clock that came while they were not wanted (paused, fast)
// are not owed afterwards.
void forget_pace() { pace.store(0); }

void wait_pace() {
    while (pace.load() == 0) backend_wait_tick(pace);
    pace.fetch_sub(1);
}

void game_tick() {
    if (!player.fast) wait_pace();
    timer_run_game_tick();
    ++player.ticks_in_pass;
}

void update_title(uint32_t pass) {
    if (!show_title) return;
    const uint32_t last = player.last_pass ? player.last_pass : 1;
    const uint32_t at = pass < last ? pass : last;
    char text[128];
    std::snprintf(text, sizeof text, "TAV - replay %u%% (pass %u of %u)%s",
                  static_cast<unsigned>(uint64_t{at} * 100 / last), static_cast<unsigned>(at),
                  static_cast<unsigned>(player.last_pass),
                  player.paused ? ", paused" : player.fast ? ", fast" : "");
    // Only when the share or the state changed: a title is a round trip to
    // the window system.
    const std::string shown = text;
    const size_t cut = shown.find(" (pass ");
    const std::string key = shown.substr(0, cut) + shown.substr(shown.find(')', cut) + 1);
    if (key == player.title) return;
    player.title = key;
    show_title(text);
}

void desync(uint32_t pass) {
    const std::string line = replay_desync_line(replay_first_desync());
    if (player.options.ignore_checks) {
        std::fprintf(stderr, "tav: note: %s\n", line.c_str());
        return;
    }
    std::fprintf(stderr, "tav: %s\n", line.c_str());
    std::fflush(stderr);
    player.paused = true;
    hold_sound();
    const uint32_t from = pass > 59 ? pass - 59 : 1;
    const std::string text = line + "\n\nBetween pass " + std::to_string(from) + " and pass " +
                             std::to_string(pass) +
                             " the game played otherwise than recorded, so the replay ends here.";
    plat_message_box(1, text.c_str(), "TAV replay", MB_ICONWARNING);
    plat_exit_process(3);
}

}  // namespace

void replay_start(const script& recording, const replay_options& options) {
    player = player_state{};
    player.options = options;
    player.fast = options.timedemo;
    // A key of a written script types what it types on the keyboard the
    // game was made for: its control code, then its text (keys.h).
    for (const script_event& e : recording.events) {
        if (!e.is_key) {
            player.events.push_back(e);
            continue;
        }
        script_event typed = e;
        typed.is_key = false;
        const uint32_t code =
            key_control_code(static_cast<key_name>(e.key.name), e.key.character, e.key.mods);
        if (code) {
            typed.msg = plat_msg{1, WM_CHAR, code, 1};
            player.events.push_back(typed);
        }
        if (e.key.name == KEY_CHARACTER && key_text_typed(e.key.mods)) {
            typed.msg = plat_msg{1, WM_CHAR, e.key.character, 1};
            player.events.push_back(typed);
        }
    }
    for (const script_ticks& t : recording.ticks) player.ticks[t.pass] = t.ticks;
    replay_checks_reset();
    for (const script_check& c : recording.checks) replay_expect_check(c.pass, c.hash);
    // The recording's last pass: its own count, or its last line's.
    uint32_t last = recording.passes;
    if (!recording.events.empty() && recording.events.back().pass > last) {
        last = recording.events.back().pass;
    }
    if (!recording.ticks.empty() && recording.ticks.back().pass > last) {
        last = recording.ticks.back().pass;
    }
    if (!recording.checks.empty() && recording.checks.back().pass > last) {
        last = recording.checks.back().pass;
    }
    player.last_pass = last;
    pace.store(0);
    playing.store(true);
    hold_sound();
}

bool replay_active() { return playing.load(std::memory_order_relaxed); }

void replay_reset() {
    playing.store(false);
    player = player_state{};
    hold_sound();
}

void replay_on_title(void (*show)(const char*)) { show_title = show; }

std::string replay_report() {
    if (!replay_active()) return "";
    const uint32_t played = player.passes < player.last_pass ? player.passes : player.last_pass;
    char line[200];
    std::snprintf(line, sizeof line,
                  "replay: %u of %u passes played (%u fast), %u of %u checkpoints matched%s\n",
                  static_cast<unsigned>(played), static_cast<unsigned>(player.last_pass),
                  static_cast<unsigned>(player.fast_passes),
                  static_cast<unsigned>(replay_checks_passed()),
                  static_cast<unsigned>(replay_checks_expected()),
                  player.ending ? " (ended by the viewer)" : "");
    std::string out = line;
    if (player.options.timedemo && player.passes > 0) {
        const double seconds =
            std::chrono::duration<double>(player.stopped - player.started).count();
        std::snprintf(line, sizeof line,
                      "timedemo: %u passes in %.3f seconds, %.1f passes per second\n",
                      static_cast<unsigned>(player.passes), seconds,
                      seconds > 0 ? player.passes / seconds : 0.0);
        out += line;
    }
    return out;
}

bool replay_player_message(const plat_msg& msg) {
    if (!replay_active()) return false;
    if (msg.message == WM_DESTROY) {
        player.ending = true;
    } else if (msg.message == WM_CHAR) {
        const uint32_t c = msg.wparam;
        if (c == 27 || c == 'q' || c == 'Q') {
            player.ending = true;
        } else if (player.options.controls && !player.options.timedemo) {
            if (c == ' ') {
                player.paused = !player.paused;
                forget_pace();
            } else if (c == 'f' || c == 'F') {
                player.fast = !player.fast;
                forget_pace();
            }
            hold_sound();
        }
    }
    // The pointer and the button are the recording's.
    return true;
}

void replay_post_due(uint32_t pass) {
    if (!replay_active()) return;
    if (pass == 1) player.started = steady::now();
    if (player.ending || pass > player.last_pass) {
        // Nothing of the recording is left to take: the quit message ends
        // the game at the end of this pass.
        queue_clear();
        queue_post(plat_msg{0, WM_QUIT, 0, 0});
        return;
    }
    while (player.next_event < player.events.size() &&
           player.events[player.next_event].pass <= pass) {
        queue_post(player.events[player.next_event++].msg);
    }
}

void replay_pass_end(uint32_t pass, uint64_t (*checkpoint)(), void (*pump)()) {
    const auto due = player.ticks.find(pass);
    const uint32_t ticks = due == player.ticks.end() ? 1 : due->second;
    // A recording wrong about its clock may have had fewer ticks than the
    // wait needed; its checks tell.
    while (player.ticks_in_pass < ticks) game_tick();
    player.ticks_in_pass = 0;
    player.passes = pass;
    if (player.fast) ++player.fast_passes;
    player.stopped = steady::now();
    if (replay_verify(pass, checkpoint) < 0) desync(pass);
    update_title(pass);
    if (player.fast && player.options.fast_yield && pass % player.options.fast_yield == 0) {
        backend_wait_tick(pace);
        forget_pace();
    }
    // Paused, the clock's ticks only keep the window's input coming.
    while (player.paused && !player.ending) {
        while (pace.load() == 0) backend_wait_tick(pace);
        forget_pace();
        pump();
        update_title(pass);
    }
    update_title(pass);
}

void replay_wait_tick(const std::atomic<uint8_t>& ready) {
    if (ready.load() == 0) game_tick();
}

void replay_clock_tick() {
    uint8_t n = pace.load();
    while (n < PACE_MAX && !pace.compare_exchange_weak(n, static_cast<uint8_t>(n + 1))) {
    }
    pace.notify_all();
}
