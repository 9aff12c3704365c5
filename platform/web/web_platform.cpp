// The platform in a web page, compiled to WebAssembly with emscripten.
//
// Everything the browser does lives in page.js; this file is the platform
// interface on top of it, and calls into the page only through the small
// web_* functions below. The page never calls into the game: it keeps its
// input in a list that plat_peek_message takes, and reads the picture and
// the sound ring straight out of the module's memory.
//
// The picture path: the game writes 8-bit palette indices into one block
// of screen memory (800 x 600, pitch 800). Once a frame plat_dd_show turns
// that block through the 256-entry palette into an RGBA buffer, and the
// page puts the buffer into its 800 x 600 canvas, which CSS scales to the
// page with the aspect kept and nearest-neighbour sampling.
//
// The clock: the page counts a tick every 16 ms of performance.now() from
// the moment the timer starts. The frame loop's wait runs the ticks that
// have passed, as the timer thread would have, and otherwise yields to the
// browser through Asyncify until the next one is due; so the loop keeps its
// blocking shape and every back-end runs the same app/.
//
// The sound path: one ring of samples in this module's memory stands for
// the primary buffer. The page's audio callback plays it from the play
// cursor onward at 44100 Hz and moves the cursor on as it consumes samples;
// the game's block pump writes 1024-byte blocks just ahead of the cursor.
// Page, game and audio callback share one thread, so no lock is needed.

#include <emscripten.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/common/queue.h"
#include "platform/common/recorder.h"
#include "platform/common/stdio_file.h"
#include "platform/platform.h"
#include "platform/web/web.h"

// ---- the page's side ---------------------------------------------------------
// Each one forwards to tavPage in page.js.

// clang-format off
EM_JS(int32_t, web_has_canvas, (), { return tavPage.hasCanvas() ? 1 : 0; });
EM_JS(void, web_show_cursor, (int32_t show), { tavPage.showCursor(show != 0); });
EM_JS(int32_t, web_take_input, (int32_t* out, int32_t max), {
    return tavPage.takeInput(HEAP32.subarray(out >> 2, (out >> 2) + 3 * max), max);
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
// clang-format on

namespace {

constexpr int32_t SCREEN_W = 800;
constexpr int32_t SCREEN_H = 600;
constexpr uint32_t SOUND_BUFFER_BYTES = 65536;
constexpr int32_t INPUT_BATCH = 64;

std::vector<uint8_t> screen;
std::vector<uint32_t> rgba;
uint32_t palette[256];
uint32_t pending_palette[256];

plat_timer_proc timer_proc;
uintptr_t timer_user;
uint32_t ticks_run;  // ticks handed to the timer's callback so far

std::vector<uint8_t> sound_ring;
bool sound_open;

uint32_t passes;  // calls of plat_peek_message, as a recording counts them

// Every 60th pass's checkpoint goes to the page, whose test holds them
// against a recording's.
void check_to_page(uint32_t pass, uint64_t hash) {
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    web_check(pass, text);
}

void take_page_input() {
    int32_t batch[3 * INPUT_BATCH];
    for (;;) {
        const int32_t n = web_take_input(batch, INPUT_BATCH);
        for (int32_t i = 0; i < n; ++i) {
            queue_post(plat_msg{1, static_cast<uint32_t>(batch[3 * i]),
                                static_cast<uint32_t>(batch[3 * i + 1]),
                                static_cast<uint32_t>(batch[3 * i + 2])});
        }
        if (n < INPUT_BATCH) return;
    }
}

}  // namespace

void web_game_ended(int32_t code) { web_end(code); }

// ---- window, messages, boxes, cursor -----------------------------------------

bool plat_register_class(const char*) {
    recorder_on_check(check_to_page);
    return true;
}

plat_window plat_create_window(const char*, const char*, int32_t, int32_t,
                               int32_t, int32_t) {
    return web_has_canvas() ? 1 : 0;
}

void plat_show_window(plat_window, int32_t) {}

void plat_show_cursor(bool show) { web_show_cursor(show ? 1 : 0); }

bool plat_peek_message(plat_msg* out) {
    ++passes;
    take_page_input();
    return queue_take(out);
}

void plat_translate_message(const plat_msg*) {}

int32_t plat_def_window_proc(plat_window, uint32_t, uint32_t, uint32_t) {
    return 0;
}

void plat_post_quit_message(int32_t code) {
    queue_post(plat_msg{0, WM_QUIT, static_cast<uint32_t>(code), 0});
}

void plat_message_box(plat_window, const char* text, const char* title,
                      uint32_t style) {
    // Also on the console, so that a box is never lost with the page.
    std::printf("%s: %s\n", title, text);
    web_message_box(text, title, (style & MB_ICONWARNING) ? 1 : 0);
}

void plat_exit_process(int32_t code) {
    std::fflush(stdout);
    web_end(code);
    // The page stays as it is, with its end line; the game never resumes.
    for (;;) web_halt();
}

void* plat_alloc(uint32_t size) { return std::malloc(size ? size : 1); }

// ---- files -------------------------------------------------------------------
// The build packs nur.rhf and output.vrk into the module's file system, in
// the folder the game starts in.

struct plat_file {
    std::FILE* f;
};

plat_file* plat_file_open(const char* name) {
    std::FILE* f = std::fopen(name, "rb");
    return f ? new plat_file{f} : nullptr;
}

uint32_t plat_file_read(plat_file* file, void* out, uint32_t size) {
    return static_cast<uint32_t>(std::fread(out, 1, size, file->f));
}

uint64_t plat_file_size(plat_file* file) { return stdio_file_size(file->f); }

int32_t plat_file_seek(plat_file* file, uint64_t offset) {
    return stdio_file_seek(file->f, offset);
}

void plat_file_close(plat_file* file) {
    std::fclose(file->f);
    delete file;
}

// ---- timer -------------------------------------------------------------------

int32_t plat_time_begin_period(uint32_t) { return PLAT_OK; }
int32_t plat_time_end_period(uint32_t) { return PLAT_OK; }

uint32_t plat_time_set_event(uint32_t, uint32_t, plat_timer_proc proc,
                             uintptr_t user) {
    timer_proc = proc;
    timer_user = user;
    ticks_run = 0;
    web_clock_start();
    return 1;
}

int32_t plat_time_kill_event(uint32_t) {
    timer_proc = nullptr;
    web_clock_stop();
    return PLAT_OK;
}

// Every pass through here yields to the browser once, so that the page
// takes its input, plays its sound and shows its canvas even when the game
// cannot keep up with the clock.
void plat_wait_tick(const std::atomic<uint8_t>& ready) {
    for (;;) {
        const uint32_t due = web_wait_tick(ticks_run);
        while (timer_proc && ticks_run != due) {
            ++ticks_run;
            timer_proc(1, 0, timer_user, 0, 0);
        }
        if (ready.load() != 0 || !timer_proc) return;
    }
}

void plat_pass_end(uint64_t (*checkpoint)(), bool game_over) {
    recorder_pass_end(passes, ticks_run, checkpoint, game_over);
}

// ---- display -----------------------------------------------------------------

int32_t plat_dd_create() { return web_has_canvas() ? PLAT_OK : DDERR_GENERIC; }

int32_t plat_dd_set_cooperative_level(plat_window, uint32_t) { return PLAT_OK; }

int32_t plat_dd_set_display_mode(uint32_t w, uint32_t h, uint32_t bpp) {
    if (w != SCREEN_W || h != SCREEN_H || bpp != 8) return DDERR_UNSUPPORTEDMODE;
    return PLAT_OK;
}

int32_t plat_dd_create_surface(const plat_surface_desc*) {
    screen.assign(static_cast<size_t>(SCREEN_W) * SCREEN_H, 0);
    rgba.assign(static_cast<size_t>(SCREEN_W) * SCREEN_H, 0xFF000000u);
    web_picture(reinterpret_cast<uint8_t*>(rgba.data()), SCREEN_W, SCREEN_H);
    return PLAT_OK;
}

int32_t plat_dd_get_attached_surface(uint32_t) { return PLAT_OK; }

int32_t plat_dd_lock(plat_surface_desc* desc) {
    if (screen.empty()) return DDERR_GENERIC;
    desc->surface = screen.data();
    desc->pitch = SCREEN_W;
    desc->width = SCREEN_W;
    desc->height = SCREEN_H;
    return PLAT_OK;
}

int32_t plat_dd_restore() { return PLAT_OK; }
int32_t plat_dd_unlock() { return PLAT_OK; }

// Canvas pixels are red, green, blue, alpha in memory order: on this
// little-endian machine the word 0xAABBGGRR.
int32_t plat_dd_create_palette(uint32_t, const uint8_t* e) {
    for (int i = 0; i < 256; ++i) {
        pending_palette[i] = 0xFF000000u | (uint32_t(e[4 * i + 2]) << 16) |
                             (uint32_t(e[4 * i + 1]) << 8) | e[4 * i];
    }
    return PLAT_OK;
}

int32_t plat_dd_set_palette() {
    for (int i = 0; i < 256; ++i) palette[i] = pending_palette[i];
    return PLAT_OK;
}

void plat_dd_show() {
    if (screen.empty()) return;
    const size_t n = screen.size();
    for (size_t i = 0; i < n; ++i) rgba[i] = palette[screen[i]];
    web_present();
}

// ---- sound -------------------------------------------------------------------

int32_t plat_ds_create() {
    sound_open = web_audio_open() != 0;
    return sound_open ? PLAT_OK : DSERR_NODRIVER;
}

int32_t plat_ds_set_cooperative_level(plat_window, uint32_t) { return PLAT_OK; }

int32_t plat_ds_create_buffer(uint32_t) {
    if (!sound_open) return DSERR_NODRIVER;
    sound_ring.assign(SOUND_BUFFER_BYTES, 128);
    web_audio_ring(sound_ring.data(), SOUND_BUFFER_BYTES);
    return PLAT_OK;
}

int32_t plat_ds_set_format(const plat_wave_format*) { return PLAT_OK; }

int32_t plat_ds_get_caps(uint32_t* buffer_bytes) {
    *buffer_bytes = static_cast<uint32_t>(sound_ring.size());
    return PLAT_OK;
}

int32_t plat_ds_play(uint32_t) {
    web_audio_play();
    return PLAT_OK;
}

int32_t plat_ds_get_position(uint32_t* play, uint32_t* write) {
    *play = web_audio_cursor() % SOUND_BUFFER_BYTES;
    *write = *play;
    return PLAT_OK;
}

int32_t plat_ds_lock(uint32_t offset, uint32_t bytes, uint8_t** p1,
                     uint32_t* n1, uint8_t** p2, uint32_t* n2) {
    const uint32_t size = static_cast<uint32_t>(sound_ring.size());
    if (offset >= size || bytes > size) return DSERR_INVALIDPARAM;
    const uint32_t first = bytes < size - offset ? bytes : size - offset;
    *p1 = sound_ring.data() + offset;
    *n1 = first;
    *p2 = first < bytes ? sound_ring.data() : nullptr;
    *n2 = bytes - first;
    return PLAT_OK;
}

int32_t plat_ds_unlock(uint8_t*, uint32_t, uint8_t*, uint32_t) { return PLAT_OK; }

int32_t plat_ds_restore() { return PLAT_OK; }

void plat_sfx_trace(const char*, uint16_t, uint32_t) {}
