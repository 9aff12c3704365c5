// SPDX-License-Identifier: GPL-2.0-or-later
// The simulated platform: headless and deterministic.
//
// The game runs on platform/common/'s services, as on SDL and in the page;
// the simulation is the machine under them (the back-end of
// platform/common/backend.h, sim.cpp) and a fault layer in front of them
// (faults.cpp). No thread runs here. The frame loop's wait runs the
// timer's ticks itself (one per wait unless told otherwise, or as a
// recording's pace says), and each tick stands for the period the clock
// was started with: the sound card's play cursor moves on by that many
// milliseconds of samples (705.6 at 16 ms). Input comes from a script,
// and message boxes and the exit code are recorded. A recording's
// checkpoints are verified at the end of their passes; the game can also
// be recorded (platform/common/recorder.h). Every platform call that the
// game checks can be made to fail with a chosen result.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/common/replay_checks.h"
#include "platform/platform.h"

enum class sim_op : uint8_t {
    register_class,
    create_window,
    time_set_event,
    dd_create,
    dd_set_cooperative_level,
    dd_set_display_mode,
    dd_create_surface,
    dd_get_attached_surface,
    dd_lock,
    dd_restore,
    dd_unlock,
    dd_create_palette,
    dd_set_palette,
    ds_create,
    ds_set_cooperative_level,
    ds_create_buffer,
    ds_set_format,
    ds_get_caps,
    ds_play,
    ds_get_position,
    ds_lock,
    ds_unlock,
    ds_restore,
    count
};

// One sfx_start call: the pass it came in (from 1), its arguments, and how
// many bytes of sound had been written by then, so that the effect's first
// sample is at that offset of sim_audio() when the next block comes.
struct sim_sfx {
    uint32_t pass;
    std::string name;
    uint16_t channel;
    uint32_t length;
    uint32_t audio_offset;
};

struct sim_box {
    plat_window owner;
    std::string title;
    std::string text;
    uint32_t style;
    bool warning_sign = false;  // what the back-end was asked to show beside the text
};

// Back to defaults: no failures, empty queue and records, pitch 1024, one
// tick per wait, no frame limit, no script, and every buffer that plat_alloc
// handed out released.
void sim_reset();

// The next `times` calls of `op` return `result` (for create_window and
// time_set_event any nonzero result means "no handle").
void sim_fail(sim_op op, int32_t result, uint32_t times = UINT32_MAX);
// Every byte of a buffer that plat_alloc hands out, until the game writes it.
constexpr uint8_t SIM_ALLOC_FILL = 0xA5;

// plat_alloc refuses every request of exactly this many bytes.
void sim_fail_alloc(uint32_t size);
// plat_alloc refuses every request of more than this many bytes, as a
// machine with little memory would; 0: no limit.
void sim_fail_alloc_above(uint32_t size);
// Until the next sim_reset, plat_file_open serves these bytes under `name`
// instead of the current folder's file of that name.
void sim_add_file(const std::string& name, std::vector<uint8_t> data);
void sim_set_pitch(int32_t pitch);
void sim_set_ticks_per_wait(uint32_t ticks);
void sim_set_sound_buffer_size(uint32_t bytes);
// Puts the playing buffer's play cursor at `pos`; the ticks move it on from
// there by the clock's period in samples (705.6 at 16 ms).
void sim_set_play_cursor(uint32_t pos);
// After pass `passes` the quit message is delivered; 0: no limit.
void sim_set_frame_limit(uint32_t passes);
// Posts `msg` to the queue just before the message step of pass `pass`
// (passes count from 1).
void sim_post_at(uint32_t pass, const plat_msg& msg);
// Presses a key just before the message step of pass `pass`, as a
// keyboard reports it (platform/common/keys.h): `key` a key_name, for
// KEY_CHARACTER named by `character`, with `mods` held. A key of a
// character types it as text too; what the press types is common's to say.
void sim_key_at(uint32_t pass, uint8_t key, uint32_t character, uint8_t mods = 0);
// Replaying a recording's clock: in pass `pass` the clock ticks `ticks`
// times (counted between the ends of passes pass - 1 and pass). Once this
// has been called, every pass ticks once unless given otherwise, and the
// ticks that the wait does not need come at the end of the pass, after the
// message step, as a real clock's would.
void sim_pace_ticks(uint32_t pass, uint32_t ticks);
// At the end of pass `pass` the game's checkpoint hash must be `hash`.
void sim_expect_check(uint32_t pass, uint64_t hash);
// The first check that failed; pass 0 while none has. The checks are
// every replay's (platform/common/replay_checks.h).
using sim_desync = replay_desync;
const sim_desync& sim_first_desync();
uint32_t sim_checks_passed();
// True (the default): the first failed check ends the run, and sim_run
// returns 3. False: the game plays on.
void sim_stop_at_desync(bool stop);
// Posts straight to the queue, as the system would.
void sim_post(const plat_msg& msg);
// Runs after each frame's presentation (after the frame-rate line).
void sim_on_frame(std::function<void(uint32_t pass)> hook);
// Runs for every piece of sound the game writes, as it is written, whether
// or not the blocks are kept: tav-headless streams them to its WAV file.
void sim_on_audio(std::function<void(const uint8_t* samples, uint32_t n)> hook);
// False: the checked calls and the sound blocks are not kept, so that a
// long run stays in constant memory (sim_calls and sim_audio stay empty).
void sim_keep_records(bool keep);
// Message boxes are also printed as "box: TITLE: TEXT" on standard output.
void sim_echo_boxes(bool echo);

// Runs the entry point the way the process would: returns WinMain's result,
// or the exit code that fatal_error ended the process with.
int32_t sim_run();
// Runs one piece of the game the same way: true when it returned, false
// when it ended the process, with the exit code in *code.
bool sim_run_part(const std::function<void()>& part, int32_t* code);

// Records.
const std::vector<sim_box>& sim_boxes();
const std::vector<sim_op>& sim_calls();  // every checked call, in order
// Every message handed to the default window procedure, in order; each
// such call returns SIM_DEFAULT_RESULT.
const std::vector<plat_msg>& sim_default_calls();
constexpr int32_t SIM_DEFAULT_RESULT = 0x5157;
uint32_t sim_call_count(sim_op op);
uint32_t sim_passes();                   // message steps taken so far
uint32_t sim_ticks();                    // clock ticks run so far
uint32_t sim_frames_shown();
bool sim_cursor_visible();
bool sim_window_shown();
bool sim_timer_running();
uint8_t* sim_screen();
int32_t sim_pitch();
const uint8_t* sim_palette();            // 256 x (red, green, blue, flags)
const std::vector<uint8_t>& sim_audio(); // every block written, in order
void sim_clear_audio();                  // forgets the blocks written so far
uint8_t* sim_sound_buffer();
const std::vector<sim_sfx>& sim_sfx_calls();  // every sfx_start, in order
uint32_t sim_play_cursor();

// Helpers for the input of tests and scripts.
plat_msg sim_mouse_move(uint32_t x, uint32_t y);
plat_msg sim_message(uint32_t message, uint32_t wparam = 0);
