// SPDX-License-Identifier: GPL-2.0-or-later
// A recording played in the game's own window (the SDL game's --play, the
// web page's chosen recording).
//
// The recording's input stands in for the player's: each event is posted
// at the pass that took it, and what the player does reaches the viewer's
// controls instead (Space pauses and resumes, f fast-forwards and back,
// Escape, q or closing the window ends). The game's ticks follow the
// recording too: pass K ends after as many ticks as the recording says it
// had, so frame_tick, the gun and the label see what they saw then. While
// it plays, the clock's ticks are only the pace: each of the game's ticks
// waits for one of them, and the game's tick runs on the main thread at
// the frame loop's wait and at the end of the pass, as the headless
// back-end runs it. Paused, no game tick runs and the sound is held
// silent; fast, the game's ticks run without waiting and the sound is held
// too. Every checkpoint is checked as its pass ends (replay_checks.h): a
// desync shows a box that names the pass and the hashes and ends the
// process with exit code 3, unless the checks are ignored. After the
// recording's last pass the quit message ends the game, as tav-headless
// --frames ends it one pass after.
//
// The back-end's entry starts the player before the game; platform/common/
// calls the rest.
#pragma once

#include <cstdint>
#include <string>

#include "platform/common/script.h"
#include "platform/platform.h"

struct replay_options {
    bool ignore_checks = false;  // a desync is a note on standard error
    bool timedemo = false;       // fast from the first pass to the last, no controls
    bool controls = true;        // Space, f, Escape and q are the viewer's
    // Fast, every this many passes wait for the clock once: a back-end
    // whose clock runs in its wait (the web page) gives the browser its
    // turn there. 0: never.
    uint32_t fast_yield = 0;
};

// Called by the back-end's entry before the game starts.
void replay_start(const script& recording, const replay_options& options);
bool replay_active();
// Called by services_reset: no recording plays.
void replay_reset();
// Called by the entry with a function that shows `title` as the window's;
// the player calls it when the share played, the pause or the speed change.
void replay_on_title(void (*show)(const char* title));
// Called by the entry once the game has ended: what was played and checked
// (and, for a timedemo, its figures), one line each.
std::string replay_report();

// ---- the hooks of platform/common/ ---------------------------------------------
// Called by window.cpp for every message that the player's input makes:
// true when the player takes it (always, while a recording plays).
bool replay_player_message(const plat_msg& msg);
// Called by plat_peek_message before its message step: posts the
// recording's events of `pass`, or the quit message once the replay ends.
void replay_post_due(uint32_t pass);
// Called by plat_pass_end: the pass's ticks, its check, and the pause.
// `pump` takes the player's input waiting in the back-end.
void replay_pass_end(uint32_t pass, uint64_t (*checkpoint)(), void (*pump)());
// Called by plat_wait_tick instead of the back-end's wait.
void replay_wait_tick(const std::atomic<uint8_t>& ready);
// Called by the clock's tick instead of the game's: the pace.
void replay_clock_tick();
