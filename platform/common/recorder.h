// SPDX-License-Identifier: GPL-2.0-or-later
// Recording a game as an input script that tav-headless replays.
//
// The recording holds what the game saw, pass by pass (a pass is one call
// of plat_peek_message, counted from 1): each message at the pass whose
// message step took it, "K ticks N" for a pass in which the clock ticked
// other than once (N ticks between the ends of passes K - 1 and K), and
// every 60th pass a checkpoint line "K check HASH" with the game's hash at
// the end of the pass. Comments at the top name the version and the date,
// and one at the end, written when the game ends, the passes played.
//
// The file is written as the game goes: the lines of the passes since the
// last checkpoint are appended at each checkpoint (and at the first pass of
// game over) and handed to the system at once, so that whatever ends the
// process, the file replays to its last checkpoint, and the memory the
// recording takes stays the same however long the game runs. A write that
// fails (a full disk) is said once on standard error; the file is cut back
// to its last whole line, recording stops, and the game is asked to end
// (queue_quit_soon).
//
// The clock gate is for a back-end whose clock runs on a thread of its own:
// the game reads frame_tick while it builds a frame (the gun, the label),
// and a tick landing there would be seen by a part of the frame that the
// recording cannot place. While a recording runs, ticks therefore wait from
// the end of a pass until the frame loop waits for the clock; the ticks
// that pass between the wait and the end of the pass are what the
// recording counts, and all the game reads then stands still.
#pragma once

#include <cstdint>

#include "platform/common/recording.h"
#include "platform/platform.h"

#include "platform/common/tick_clock.h"

constexpr uint32_t RECORDER_CHECK_EVERY = 60;
// The most ticks a pass takes while a recording runs: a second's worth,
// what a real clock can owe (platform/common/tick_clock.h). A longer stall
// of the frame loop loses the rest, as the clock itself does.
constexpr uint32_t RECORDER_MAX_TICKS = TICK_CLOCK_MAX_BEHIND;

// True while a recording runs or a listener waits for checkpoints.
bool recorder_active();

// Called by plat_peek_message for the message that the step of `pass`
// takes. Messages an input script cannot hold (WM_DESTROY, whose quit
// message is taken and recorded a pass later; keys that type nothing) are
// left out: they change nothing the game keeps.
void recorder_take(uint32_t pass, const plat_msg& msg);
// Called by plat_pass_end: the end of `pass`, with the clock's ticks since
// it started. Calls `checkpoint` on every 60th pass, and writes the lines
// so far there and at the first pass with `game_over`.
void recorder_pass_end(uint32_t pass, uint32_t ticks, uint64_t (*checkpoint)(),
                       bool game_over);
// Forgets the recording and the listener; opens the gate.
void recorder_reset();

// ---- the clock gate ------------------------------------------------------------
// Called by the clock, on whichever thread runs the tick, for every tick
// instead of the timer's callback: runs it, once the gate lets it, and
// counts it.
void recorder_run_tick(plat_timer_proc proc, uint32_t id, uintptr_t user);
// Called by plat_pass_end on the main thread: the ticks run so far; until
// the gate opens again no tick runs.
uint32_t recorder_gate_close();
// Called by plat_wait_tick before it waits, and by plat_time_kill_event
// before it stops the clock.
void recorder_gate_open();

// The body of common/'s plat_pass_end: the clock's ticks run through
// recorder_run_tick, and the gate is opened by plat_wait_tick.
void recorder_threaded_pass_end(uint32_t pass, uint64_t (*checkpoint)(),
                                bool game_over);
