// SPDX-License-Identifier: GPL-2.0-or-later
// The simulated machine: the back-end under platform/common/ (backend.h)
// and the control and records of sim.h. The fault layer in front of
// common's calls is faults.cpp.
//
// The machine has no threads and no real time. Its window is always there,
// its events are the script's, its boxes are dismissed at once (and
// printed when asked), its end of the process unwinds to sim_run. Its
// clock ticks only when the frame loop waits (or, replaying a recording,
// where the recording says), and each tick stands for the period the clock
// was started with: the sound card's play cursor moves on by that many
// milliseconds of samples.

#include <cstdio>
#include <cstdlib>

#include "app/app.h"
#include "platform/common/keys.h"
#include "platform/common/queue.h"
#include "platform/common/services.h"
#include "platform/sim/sim_state.h"

sim_state* sim_st = new sim_state;

namespace {

// The simulated card's screen memory starts out as whatever it held, not
// as black: what must be black, the game clears.
constexpr uint8_t SCREEN_FILL = 0xEE;
constexpr uint32_t DEFAULT_SOUND_BYTES = 65536;

sim_state*& st = sim_st;

// Buffers of earlier runs, by size, kept for the next run's requests of
// the same size: a fuzz target asks for the same megabyte blocks thousands
// of times a second, and fresh pages to fill each time would cost more in
// page faults than the run itself. Capped, the rest goes back. The list is
// never destroyed, so that the leak checker at exit still finds the blocks
// through it.
constexpr uint64_t SPARE_LIMIT = 64u << 20;
std::multimap<uint32_t, void*>& spare = *new std::multimap<uint32_t, void*>;
uint64_t spare_bytes = 0;

}  // namespace

void* sim_take_spare(uint32_t size) {
    const auto found = spare.find(size);
    if (found == spare.end()) return nullptr;
    void* p = found->second;
    spare.erase(found);
    spare_bytes -= size;
    return p;
}

void sim_tick() {
    if (st->playing) st->cursor_tenths += SIM_TENTH_SAMPLES_PER_MS * st->period_ms;
    ++st->ticks;
    st->tick();
}

// ---- control ---------------------------------------------------------------

void sim_reset() {
    for (const auto& [p, size] : st->allocations) {
        if (spare_bytes + size <= SPARE_LIMIT) {
            spare.emplace(size, p);
            spare_bytes += size;
        } else {
            std::free(p);
        }
    }
    delete st;
    st = new sim_state;
    services_reset();
    replay_checks_reset();
    display_set_memory(st->pitch, SCREEN_FILL);
    sound_set_ring_bytes(DEFAULT_SOUND_BYTES);
}

void sim_fail(sim_op op, int32_t result, uint32_t times) {
    st->faults[static_cast<size_t>(op)] = sim_fault{result, times};
}
void sim_fail_alloc(uint32_t size) { st->fail_alloc_size = size; }
void sim_fail_alloc_above(uint32_t size) { st->alloc_limit = size; }
void sim_add_file(const std::string& name, std::vector<uint8_t> data) {
    st->files[name] = std::make_shared<const std::vector<uint8_t>>(std::move(data));
}
void sim_set_pitch(int32_t pitch) {
    st->pitch = pitch;
    display_set_memory(pitch, SCREEN_FILL);
}
void sim_set_ticks_per_wait(uint32_t ticks) { st->ticks_per_wait = ticks; }
void sim_set_sound_buffer_size(uint32_t bytes) { sound_set_ring_bytes(bytes); }
void sim_set_play_cursor(uint32_t pos) { st->cursor_tenths = uint64_t{pos} * 10; }
void sim_set_frame_limit(uint32_t passes) { st->frame_limit = passes; }
void sim_post_at(uint32_t pass, const plat_msg& msg) { st->script.emplace(pass, msg); }
void sim_key_at(uint32_t pass, uint8_t key, uint32_t character, uint8_t mods) {
    backend_event e{};
    e.type = BACKEND_KEY;
    e.key = key;
    e.character = character;
    e.mods = mods;
    st->keys.emplace(pass, e);
    if (key != KEY_CHARACTER) return;
    e.type = BACKEND_TEXT;
    e.key = KEY_OTHER;
    st->keys.emplace(pass, e);
}
void sim_pace_ticks(uint32_t pass, uint32_t ticks) {
    st->paced = true;
    st->paces[pass] = ticks;
}
void sim_expect_check(uint32_t pass, uint64_t hash) { replay_expect_check(pass, hash); }
const sim_desync& sim_first_desync() { return replay_first_desync(); }
uint32_t sim_checks_passed() { return replay_checks_passed(); }
void sim_stop_at_desync(bool stop) { st->stop_at_desync = stop; }
void sim_post(const plat_msg& msg) { queue_post(msg); }
void sim_on_frame(std::function<void(uint32_t)> hook) { st->frame_hook = std::move(hook); }
void sim_on_audio(std::function<void(const uint8_t*, uint32_t)> hook) {
    st->audio_hook = std::move(hook);
}
void sim_echo_boxes(bool echo) { st->echo = echo; }
void sim_keep_records(bool keep) { st->keep_records = keep; }

int32_t sim_run() {
    try {
        return WinMain(0, 0, "", 1);
    } catch (const sim_exit& e) {
        return e.code;
    }
}

// Runs a piece of the game that may exit. True means it returned normally, and `code` is then left
// untouched.
bool sim_run_part(const std::function<void()>& part, int32_t* code) {
    try {
        part();
        return true;
    } catch (const sim_exit& e) {
        *code = e.code;
        return false;
    }
}

// ---- records -----------------------------------------------------------------

const std::vector<sim_box>& sim_boxes() { return st->boxes; }
const std::vector<sim_op>& sim_calls() { return st->calls; }
const std::vector<plat_msg>& sim_default_calls() { return st->default_calls; }
uint32_t sim_call_count(sim_op op) {
    uint32_t n = 0;
    for (sim_op c : st->calls) n += c == op;
    return n;
}
uint32_t sim_passes() { return window_passes(); }
uint32_t sim_ticks() { return st->ticks; }
uint32_t sim_frames_shown() { return st->frames_shown; }
bool sim_cursor_visible() { return st->cursor_visible; }
bool sim_window_shown() { return st->window_shown; }
bool sim_timer_running() { return st->tick != nullptr; }
uint8_t* sim_screen() { return display_memory(); }
int32_t sim_pitch() { return st->pitch; }
const uint8_t* sim_palette() {
    const uint32_t* colours = display_palette();
    for (int i = 0; i < 256; ++i) {
        st->palette[4 * i + 0] = static_cast<uint8_t>(colours[i] >> 16);
        st->palette[4 * i + 1] = static_cast<uint8_t>(colours[i] >> 8);
        st->palette[4 * i + 2] = static_cast<uint8_t>(colours[i]);
        st->palette[4 * i + 3] = 0;
    }
    return st->palette.data();
}
const std::vector<uint8_t>& sim_audio() { return st->audio; }
void sim_clear_audio() { st->audio.clear(); }
uint8_t* sim_sound_buffer() { return st->ring_bytes ? st->ring : nullptr; }
uint32_t sim_play_cursor() { return backend_audio_position(); }
const std::vector<sim_sfx>& sim_sfx_calls() { return st->sfx; }

// Packs the position as Windows does, Y in the high half and X in the low: X 3 and Y 2 give
// 0x00020003.
plat_msg sim_mouse_move(uint32_t x, uint32_t y) {
    return plat_msg{1, WM_MOUSEMOVE, 0, ((y & 0xFFFF) << 16) | (x & 0xFFFF)};
}
plat_msg sim_message(uint32_t message, uint32_t wparam) {
    // Window 1 is the handle plat_create_window gives out. A quit belongs to no window, so it
    // carries 0.
    return plat_msg{message == WM_QUIT ? 0u : 1u, message, wparam, 0};
}

// ---- the back-end: window and input ------------------------------------------

bool backend_open_window(const char*) { return true; }
void backend_show_cursor(bool show) { st->cursor_visible = show; }

// The window is the picture, so a point of it is a point of the picture.
void backend_window_size(int32_t* w, int32_t* h) {
    *w = BACKEND_PICTURE_W;
    *h = BACKEND_PICTURE_H;
}

bool backend_next_event(backend_event* out) {
    if (st->events.empty()) return false;
    *out = st->events.front();
    st->events.pop_front();
    return true;
}

// Dismissed as soon as it is shown.
void backend_show_box(const char* text, const char* title, bool warning_sign) {
    if (!st->boxes.empty()) st->boxes.back().warning_sign = warning_sign;
    if (!st->echo) return;
    std::printf("box: %s: %s\n", title, text);
    std::fflush(stdout);
}

void backend_end_process(int32_t code) { throw sim_exit{code}; }

// ---- picture -------------------------------------------------------------------

bool backend_open_display() { return true; }

void backend_show_frame(const uint8_t*, const uint32_t*, bool) {
    ++st->frames_shown;
    if (st->frame_hook) st->frame_hook(st->frames_shown);
}

// ---- sound -------------------------------------------------------------------

bool backend_audio_probe() { return true; }

bool backend_open_audio(uint8_t* ring, uint32_t bytes) {
    st->ring = ring;
    st->ring_bytes = bytes;
    return true;
}

void backend_start_audio() {
    st->playing = true;
    st->cursor_tenths = 0;
}

uint32_t backend_audio_position() {
    if (!st->playing || st->ring_bytes == 0) return 0;
    return static_cast<uint32_t>((st->cursor_tenths / 10) % st->ring_bytes);
}

// ---- clock ---------------------------------------------------------------------

bool backend_start_ticks(uint32_t period_ms, void (*tick)()) {
    st->tick = tick;
    st->period_ms = period_ms;
    return true;
}

void backend_stop_ticks() { st->tick = nullptr; }

// One wait lasts the ticks a frame took (one, unless told), and at least
// until the frame is released. A recording's pace puts its ticks at the
// ends of the passes instead (faults.cpp).
void backend_wait_tick(const std::atomic<uint8_t>& ready) {
    if (!st->tick) {
        std::fprintf(stderr, "sim: the frame loop waits on a clock that does not run\n");
        std::abort();
    }
    if (!st->paced) {
        for (uint32_t i = 0; i < st->ticks_per_wait; ++i) sim_tick();
    }
    while (ready.load() == 0) sim_tick();
}
