// SPDX-License-Identifier: GPL-2.0-or-later
// The web page's back-end, compiled to WebAssembly with emscripten.
//
// Everything the browser does lives in page.js; this file implements the
// narrow back-end (platform/common/backend.h) on top of it, and calls into
// the page only through the small web_* functions below. The page never
// calls into the game: it keeps its input in a list that
// backend_next_event takes, and reads the picture and the sound ring
// straight out of the module's memory.
//
// The picture: once a frame backend_show_frame turns the screen memory
// through the palette into an RGBA buffer, and the page puts the buffer
// into its 800 x 600 canvas, which CSS scales to the page with the aspect
// kept and nearest-neighbour sampling. The page reports pointer points in
// the canvas's own pixels, so the window is the picture's size here.
//
// The clock: the page counts a tick every 16 ms of performance.now() from
// the moment the clock starts, against that start, so no drift builds up.
// The frame loop's wait runs the ticks that have passed, as the timer
// thread would have, and otherwise yields to the browser through Asyncify
// until the next one is due; so the loop keeps its blocking shape and
// every back-end runs the same app/.
//
// The sound: the page's audio callback plays the ring at 44100 Hz and
// moves its own play cursor on as it consumes samples. Page, game and
// audio callback share one thread.

#include <emscripten.h>

#include <cstdio>
#include <vector>

#include "platform/common/audio_ring.h"
#include "platform/common/backend.h"
#include "platform/common/recording.h"
#include "platform/web/web.h"

// ---- the page's side ---------------------------------------------------------
// Each one forwards to tavPage in page.js.

// clang-format off
EM_JS(int32_t, web_has_canvas, (), { return tavPage.hasCanvas() ? 1 : 0; });
EM_JS(void, web_show_cursor, (int32_t show), { tavPage.showCursor(show != 0); });
EM_JS(int32_t, web_take_input, (int32_t* out, int32_t max), {
    return tavPage.takeInput(HEAP32.subarray(out >> 2, (out >> 2) + 6 * max), max);
});
EM_ASYNC_JS(void, web_message_box, (const char* text, const char* title, int32_t warning), {
    await tavPage.messageBox(UTF8ToString(text), UTF8ToString(title), warning != 0);
});
EM_JS(void, web_end, (int32_t code), { tavPage.end(code); });
EM_ASYNC_JS(void, web_halt, (), { await new Promise(function() {}); });
EM_JS(void, web_clock_start, (), { tavPage.clockStart(); });
EM_JS(void, web_clock_stop, (), { tavPage.clockStop(); });
EM_ASYNC_JS(uint32_t, web_wait_tick, (uint32_t ran), {
    return await tavPage.waitTick(ran >>> 0);
});
EM_JS(void, web_picture, (uint8_t* rgba, int32_t w, int32_t h), {
    tavPage.setPicture(new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4), w, h);
});
EM_JS(void, web_present, (), { tavPage.present(); });
EM_JS(int32_t, web_audio_open, (), { return tavPage.audioOpen() ? 1 : 0; });
EM_JS(void, web_audio_ring, (uint8_t* ring, uint32_t size), {
    tavPage.audioRing(HEAPU8.subarray(ring, ring + size));
});
EM_JS(void, web_audio_play, (), { tavPage.audioPlay(); });
EM_JS(uint32_t, web_audio_cursor, (), { return tavPage.audioCursor() >>> 0; });
EM_JS(void, web_check, (uint32_t pass, const char* hash), {
    tavPage.check(pass >>> 0, UTF8ToString(hash));
});
EM_JS(void, web_said, (const char* line), { tavPage.replaySaid(UTF8ToString(line)); });
EM_JS(void, web_over, (), { tavPage.gameOver(); });
EM_JS(void, web_audio_hold, (int32_t hold), { tavPage.audioHold(hold != 0); });
// clang-format on

namespace {

constexpr int32_t INPUT_BATCH = 64;
constexpr int32_t INPUT_RECORD = 6;  // numbers an event, as page.js posts them

std::vector<uint32_t> rgba;
uint32_t rgba_palette[256];

void (*tick_proc)();
uint32_t ticks_run;  // ticks handed to the game so far

int32_t batch[INPUT_RECORD * INPUT_BATCH];
int32_t batch_size, batch_next;

// Every 60th pass's checkpoint goes to the page, whose test holds them
// against a recording's.
void check_to_page(uint32_t pass, uint64_t hash) {
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    web_check(pass, text);
}

}  // namespace

void web_game_ended(int32_t code) { web_end(code); }

void web_replay_said(const char* line) { web_said(line); }

void web_game_over() { web_over(); }

// ---- window and input ----------------------------------------------------------

bool backend_open_window(const char*) {
    recorder_on_check(check_to_page);
    return web_has_canvas() != 0;
}

void backend_show_cursor(bool show) { web_show_cursor(show ? 1 : 0); }

void backend_window_size(int32_t* w, int32_t* h) {
    *w = BACKEND_PICTURE_W;
    *h = BACKEND_PICTURE_H;
}

bool backend_next_event(backend_event* out) {
    if (batch_next == batch_size) {
        batch_size = web_take_input(batch, INPUT_BATCH);
        batch_next = 0;
        if (batch_size == 0) return false;
    }
    const int32_t* e = batch + INPUT_RECORD * batch_next++;
    *out = backend_event{};
    out->type = static_cast<backend_event_type>(e[0]);
    switch (out->type) {
    case BACKEND_KEY:
        out->key = static_cast<uint8_t>(e[1]);
        out->character = static_cast<uint32_t>(e[2]);
        out->mods = static_cast<uint8_t>(e[3]);
        break;
    case BACKEND_TEXT:
        out->character = static_cast<uint32_t>(e[1]);
        out->mods = static_cast<uint8_t>(e[3]);
        break;
    case BACKEND_PAD:
        // A controller of the Gamepad API: its index, its stick, trigger
        // and buttons in the standard layout, as platform/common/pad.h has
        // them.
        out->pad = static_cast<uint32_t>(e[1]);
        out->x = e[2];
        out->y = e[3];
        out->trigger = e[4];
        out->buttons = static_cast<uint32_t>(e[5]);
        break;
    case BACKEND_TOUCH:
        out->phase = static_cast<uint8_t>(e[1]);
        out->x = e[2];
        out->y = e[3];
        break;
    default:
        out->x = e[2];
        out->y = e[3];
        out->button = static_cast<uint8_t>(e[1] & 0xFF);
        out->down = (e[1] & 0x100) != 0;
        break;
    }
    return true;
}

void backend_show_box(const char* text, const char* title, bool warning) {
    // Also on the console, so that a box is never lost with the page.
    std::printf("%s: %s\n", title, text);
    web_message_box(text, title, warning ? 1 : 0);
}

void backend_end_process(int32_t code) {
    std::fflush(stdout);
    web_end(code);
    // The page stays as it is, with its end line; the game never resumes.
    for (;;) web_halt();
}

// ---- picture -------------------------------------------------------------------

bool backend_open_display() {
    if (!web_has_canvas()) return false;
    rgba.assign(static_cast<size_t>(BACKEND_PICTURE_W) * BACKEND_PICTURE_H, 0xFF000000u);
    web_picture(reinterpret_cast<uint8_t*>(rgba.data()), BACKEND_PICTURE_W, BACKEND_PICTURE_H);
    return true;
}

// Canvas pixels are red, green, blue, alpha in memory order: on this
// little-endian machine the word 0xAABBGGRR.
void backend_show_frame(const uint8_t* pixels, const uint32_t* palette, bool palette_changed) {
    if (palette_changed) {
        for (int i = 0; i < 256; ++i) {
            const uint32_t c = palette[i];
            rgba_palette[i] = 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
        }
    }
    const size_t n = rgba.size();
    for (size_t i = 0; i < n; ++i) rgba[i] = rgba_palette[pixels[i]];
    web_present();
}

// ---- sound ---------------------------------------------------------------------

bool backend_audio_probe() { return web_audio_open() != 0; }

bool backend_open_audio(uint8_t* ring, uint32_t bytes) {
    web_audio_ring(ring, bytes);
    return true;
}

void backend_start_audio() { web_audio_play(); }

uint32_t backend_audio_position() { return web_audio_cursor(); }

// ---- clock ---------------------------------------------------------------------

bool backend_start_ticks(uint32_t, void (*tick)()) {
    tick_proc = tick;
    ticks_run = 0;
    web_clock_start();
    return true;
}

void backend_stop_ticks() {
    tick_proc = nullptr;
    web_clock_stop();
}

// Every pass through here yields to the browser once, so that the page
// takes its input, plays its sound and shows its canvas even when the game
// cannot keep up with the clock.
void backend_wait_tick(const std::atomic<uint8_t>& ready) {
    // A replay paused or running fast holds the sound (replay.h); the page
    // plays the ring itself, so it is told here, where the game waits.
    web_audio_hold(audio_ring_held() ? 1 : 0);
    for (;;) {
        const uint32_t due = web_wait_tick(ticks_run);
        while (tick_proc && ticks_run != due) {
            ++ticks_run;
            tick_proc();
        }
        if (ready.load() != 0 || !tick_proc) return;
    }
}
