// SPDX-License-Identifier: GPL-2.0-or-later
// The design's window services over the back-end: the window, the thread's
// message queue, the boxes, the cursor, the end of the process, memory.
//
// The back-end reports what the player did in its own terms; here each
// event becomes the window message the game was designed to take, with the
// pointer mapped onto the game's client area through the fitted picture.

#include <cstdlib>

#include "platform/common/backend.h"
#include "platform/common/checked.h"
#include "platform/common/fit.h"
#include "platform/common/keys.h"
#include "platform/common/pad.h"
#include "platform/common/queue.h"
#include "platform/common/recorder.h"
#include "platform/common/recording.h"
#include "platform/common/replay.h"
#include "platform/common/services.h"
#include "platform/platform.h"

namespace {

constexpr plat_window THE_WINDOW = 1;
bool window_open;
// Calls of plat_peek_message: the passes of the frame loop, from 1, as a
// recording and the headless back-end count them.
uint32_t passes;
void (*game_over_hook)();
bool game_over_told;

uint32_t client_point(int32_t x, int32_t y) {
    int32_t w = 0, h = 0;
    backend_window_size(&w, &h);
    return fit_client_lparam(fit_picture(w, h), x, y);
}

// While a recording plays, the player's input is the viewer's.
void post(uint32_t message, uint32_t wparam, uint32_t lparam) {
    const plat_msg msg{THE_WINDOW, message, wparam, lparam};
    if (!replay_player_message(msg)) queue_post(msg);
}

void translate(const backend_event& e) {
    switch (e.type) {
    case BACKEND_QUIT:
        post(WM_DESTROY, 0, 0);
        break;
    case BACKEND_MOVE:
        // The pointer may move without moving the client point (past the
        // playfield's edges, or by less than a pixel of the picture); such
        // a move would take a frame's one message step for nothing, and the
        // pad module leaves it out.
        pad_mouse_move(client_point(e.x, e.y), post);
        break;
    case BACKEND_BUTTON: {
        const uint32_t lp = client_point(e.x, e.y);
        if (e.button == BACKEND_LEFT) {
            pad_mouse_button(e.down, lp, post);
        } else if (e.button == BACKEND_RIGHT) {
            post(e.down ? WM_RBUTTONDOWN : WM_RBUTTONUP, 0, lp);
        }
        break;
    }
    case BACKEND_KEY: {
        const uint32_t c = key_control_code(static_cast<key_name>(e.key), e.character, e.mods);
        if (c) post(WM_CHAR, c, 1);
        break;
    }
    case BACKEND_TEXT:
        if (key_text_typed(e.mods)) post(WM_CHAR, e.character, 1);
        break;
    case BACKEND_PAD:
        pad_controller(e.pad, pad_raw{e.x, e.y, e.trigger, e.buttons}, post);
        break;
    case BACKEND_TOUCH:
        pad_touch(static_cast<pad_touch_phase>(e.phase), e.x, e.y, post);
        break;
    }
}

void take_input() {
    backend_event e;
    while (backend_next_event(&e)) translate(e);
}

}  // namespace

bool window_is_open() { return window_open; }

uint32_t window_begin_pass() { return ++passes; }
uint32_t window_passes() { return passes; }

void services_reset() {
    window_open = false;
    pad_reset();
    passes = 0;
    game_over_told = false;
    queue_clear();
    recorder_reset();
    replay_reset();
    display_services_reset();
    sound_services_reset();
    timer_services_reset();
}

// There is no class to register: the back-end's window is the one window.
bool common::plat_register_class(const char*) { return true; }

plat_window common::plat_create_window(const char*, const char* title, int32_t,
                               int32_t, int32_t, int32_t) {
    window_open = backend_open_window(title);
    return window_open ? THE_WINDOW : 0;
}

// The back-end's window is shown as it opens.
void common::plat_show_window(plat_window, int32_t) {}

void plat_show_cursor(bool show) { backend_show_cursor(show); }

// A recording holds what the game took, as it took it: moves merged in the
// queue, or dropped as unmoved, never reach it.
bool common::plat_peek_message(plat_msg* out) {
    window_begin_pass();
    take_input();
    pad_pass(post);
    replay_post_due(passes);
    if (!queue_take(out)) return false;
    recorder_take(passes, *out);
    return true;
}

void common::plat_pass_end(uint64_t (*checkpoint)(), bool game_over) {
    recorder_threaded_pass_end(passes, checkpoint, game_over);
    if (replay_active()) replay_pass_end(passes, checkpoint, take_input);
    if (game_over && !game_over_told) {
        game_over_told = true;
        if (game_over_hook) game_over_hook();
    }
}

void recorder_on_game_over(void (*hook)()) { game_over_hook = hook; }

// The key presses became their characters as they were taken from the
// back-end, so nothing remains to translate.
void plat_translate_message(const plat_msg*) {}

// Every message the game leaves alone has no effect of its own here.
int32_t common::plat_def_window_proc(plat_window, uint32_t, uint32_t, uint32_t) {
    return 0;
}

void plat_post_quit_message(int32_t code) {
    queue_post(plat_msg{0, WM_QUIT, static_cast<uint32_t>(code), 0});
}

// A box owns the player's attention: what the player did while it was up
// (keys typed to dismiss it, clicks on it) was meant for the box, not the
// game, and is dropped, the window's closing excepted.
void common::plat_message_box(plat_window, const char* text, const char* title,
                      uint32_t style) {
    backend_show_box(text, title, (style & MB_ICONWARNING) != 0);
    backend_event e;
    while (backend_next_event(&e)) {
        if (e.type == BACKEND_QUIT) translate(e);
    }
}

void plat_exit_process(int32_t code) {
    timer_services_stop();
    backend_end_process(code);
}

void* common::plat_alloc(uint32_t size) { return std::malloc(size ? size : 1); }

// Nothing is traced outside the simulation.
void common::plat_sfx_trace(const char*, uint16_t, uint32_t) {}
