// SPDX-License-Identifier: GPL-2.0-or-later
// The fault layer: platform/platform.h's calls on the simulated machine,
// in front of common/'s services (platform/common/checked.h).
//
// Each call the game checks is recorded (sim_calls) and can be made to
// return a chosen result instead (sim_fail): the service is then not
// asked at all, as a failed system call leaves nothing behind. Where the
// game goes on whatever the call returns (Play, Unlock), the service runs
// and the chosen result is returned besides. The layer also keeps what the
// tests look at and common/ has no need to keep: the boxes with their
// owners and styles, the messages left to the default procedure, the
// sound written, the effects started, and memory and files as a test
// arranges them. The script's messages are posted before their pass's
// message step, and a recording's pace and checks are kept at the ends of
// the passes.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if __has_include(<valgrind/memcheck.h>)
#include <valgrind/memcheck.h>
#else
#define VALGRIND_MAKE_MEM_UNDEFINED(p, n) ((void)(p), (void)(n))
#endif

#include "platform/common/checked.h"
#include "platform/common/queue.h"
#include "platform/common/services.h"
#include "platform/sim/sim_state.h"

namespace {

sim_state*& st = sim_st;

// Records a checked call and gives the result it is to return.
int32_t check(sim_op op) {
    if (st->keep_records) st->calls.push_back(op);
    sim_fault& f = st->faults[static_cast<size_t>(op)];
    if (f.times == 0) return PLAT_OK;
    --f.times;
    return f.result;
}

// The service runs unless a failure was chosen for it.
template <typename F>
int32_t checked(sim_op op, F service) {
    const int32_t r = check(op);
    return r != PLAT_OK ? r : service();
}

}  // namespace

// ---- window, messages, boxes, cursor -----------------------------------------

bool plat_register_class(const char* name) {
    return check(sim_op::register_class) == PLAT_OK && common::plat_register_class(name);
}

plat_window plat_create_window(const char* name, const char* title, int32_t x, int32_t y,
                               int32_t w, int32_t h) {
    if (check(sim_op::create_window) != PLAT_OK) return 0;
    return common::plat_create_window(name, title, x, y, w, h);
}

void plat_show_window(plat_window window, int32_t show) {
    st->window_shown = true;
    common::plat_show_window(window, show);
}

bool plat_peek_message(plat_msg* out) {
    const uint32_t pass = window_passes() + 1;
    auto [first, last] = st->script.equal_range(pass);
    for (auto it = first; it != last; ++it) queue_post(it->second);
    st->script.erase(first, last);
    // The keys pressed come from the machine's keyboard, for common's
    // message step to take.
    auto [k_first, k_last] = st->keys.equal_range(pass);
    for (auto it = k_first; it != k_last; ++it) st->events.push_back(it->second);
    st->keys.erase(k_first, k_last);
    // The limit's quit is the harness's, not input: it is not recorded.
    if (st->frame_limit && pass >= st->frame_limit) {
        window_begin_pass();
        st->limit_displaced = queue_length() > 0 || !st->events.empty();
        *out = sim_message(WM_QUIT);
        return true;
    }
    return common::plat_peek_message(out);
}

int32_t plat_def_window_proc(plat_window window, uint32_t message, uint32_t wparam,
                             uint32_t lparam) {
    st->default_calls.push_back(plat_msg{window, message, wparam, lparam});
    common::plat_def_window_proc(window, message, wparam, lparam);
    return SIM_DEFAULT_RESULT;
}

void plat_message_box(plat_window owner, const char* text, const char* title,
                      uint32_t style) {
    st->boxes.push_back(sim_box{owner, title, text, style});
    common::plat_message_box(owner, text, title, style);
}

void* plat_alloc(uint32_t size) {
    if (st->fail_alloc_size && size == st->fail_alloc_size) return nullptr;
    if (st->alloc_limit && size > st->alloc_limit) return nullptr;
    // Fresh memory holds a pattern, not zeros, as the SDL and web builds'
    // malloc gives garbage: a read of a byte the game never wrote then
    // changes what the tests and the fuzzers see, and valgrind is told that
    // the pattern is not written. What the game needs zeroed it zeroes
    // itself.
    const uint32_t n = size ? size : 1;
    void* p = sim_take_spare(n);
    if (!p) p = common::plat_alloc(n);
    if (!p) return nullptr;
    std::memset(p, SIM_ALLOC_FILL, n);
    VALGRIND_MAKE_MEM_UNDEFINED(p, n);
    st->allocations.emplace_back(p, n);
    return p;
}

// ---- files -------------------------------------------------------------------

namespace {

// One of the files given to sim_add_file, or a file of the folder through
// common's. The handle shares the bytes, so it may outlive a sim_reset.
struct sim_file {
    plat_file* disk = nullptr;
    sim_file_bytes memory;
    uint64_t pos = 0;
};

sim_file* as_sim(plat_file* f) { return reinterpret_cast<sim_file*>(f); }

}  // namespace

plat_file* plat_file_open(const char* name) {
    const auto found = st->files.find(name);
    if (found != st->files.end()) {
        return reinterpret_cast<plat_file*>(new sim_file{nullptr, found->second, 0});
    }
    plat_file* disk = common::plat_file_open(name);
    return disk ? reinterpret_cast<plat_file*>(new sim_file{disk, nullptr, 0}) : nullptr;
}

uint32_t plat_file_read(plat_file* file, void* out, uint32_t size) {
    sim_file* f = as_sim(file);
    if (f->disk) return common::plat_file_read(f->disk, out, size);
    const uint64_t length = f->memory->size();
    const uint64_t left = f->pos < length ? length - f->pos : 0;
    const uint32_t n = left < size ? static_cast<uint32_t>(left) : size;
    if (n) std::memcpy(out, f->memory->data() + f->pos, n);
    f->pos += n;
    return n;
}

uint64_t plat_file_size(plat_file* file) {
    sim_file* f = as_sim(file);
    return f->disk ? common::plat_file_size(f->disk) : f->memory->size();
}

int32_t plat_file_seek(plat_file* file, uint64_t offset) {
    sim_file* f = as_sim(file);
    if (f->disk) return common::plat_file_seek(f->disk, offset);
    if (offset > f->memory->size()) return PLAT_FAIL;
    f->pos = offset;
    return PLAT_OK;
}

void plat_file_close(plat_file* file) {
    sim_file* f = as_sim(file);
    if (f->disk) common::plat_file_close(f->disk);
    delete f;
}

// ---- timer, recording and replay ---------------------------------------------

uint32_t plat_time_set_event(uint32_t delay_ms, uint32_t resolution_ms, plat_timer_proc proc,
                             uintptr_t user) {
    if (check(sim_op::time_set_event) != PLAT_OK) return 0;
    return common::plat_time_set_event(delay_ms, resolution_ms, proc, user);
}

void plat_pass_end(uint64_t (*checkpoint)(), bool game_over) {
    const uint32_t pass = window_passes();
    if (st->paced && st->tick) {
        const auto pace = st->paces.find(pass);
        const uint32_t due =
            st->ticks_at_pass_end + (pace == st->paces.end() ? 1 : pace->second);
        // A recording that is wrong about its clock ticks too often here;
        // its checks tell.
        while (st->ticks < due) sim_tick();
    }
    st->ticks_at_pass_end = st->ticks;
    common::plat_pass_end(checkpoint, game_over);
    // Where the limit's quit took the place of the recorded message, the
    // pass is not the one recorded.
    if (st->limit_displaced) return;
    if (replay_verify(pass, checkpoint) < 0 && st->stop_at_desync) throw sim_exit{3};
}

// ---- display -----------------------------------------------------------------

int32_t plat_dd_create() { return checked(sim_op::dd_create, [] { return common::plat_dd_create(); }); }
int32_t plat_dd_set_cooperative_level(plat_window window, uint32_t flags) {
    return checked(sim_op::dd_set_cooperative_level,
                   [&] { return common::plat_dd_set_cooperative_level(window, flags); });
}
int32_t plat_dd_set_display_mode(uint32_t w, uint32_t h, uint32_t bpp) {
    return checked(sim_op::dd_set_display_mode,
                   [&] { return common::plat_dd_set_display_mode(w, h, bpp); });
}
int32_t plat_dd_create_surface(const plat_surface_desc* desc) {
    return checked(sim_op::dd_create_surface, [&] { return common::plat_dd_create_surface(desc); });
}
int32_t plat_dd_get_attached_surface(uint32_t caps) {
    return checked(sim_op::dd_get_attached_surface,
                   [&] { return common::plat_dd_get_attached_surface(caps); });
}
int32_t plat_dd_lock(plat_surface_desc* desc) {
    return checked(sim_op::dd_lock, [&] { return common::plat_dd_lock(desc); });
}
int32_t plat_dd_restore() { return checked(sim_op::dd_restore, [] { return common::plat_dd_restore(); }); }
int32_t plat_dd_unlock() { return checked(sim_op::dd_unlock, [] { return common::plat_dd_unlock(); }); }
int32_t plat_dd_create_palette(uint32_t caps, const uint8_t* entries) {
    return checked(sim_op::dd_create_palette,
                   [&] { return common::plat_dd_create_palette(caps, entries); });
}
int32_t plat_dd_set_palette() {
    return checked(sim_op::dd_set_palette, [] { return common::plat_dd_set_palette(); });
}

// ---- sound -------------------------------------------------------------------

int32_t plat_ds_create() { return checked(sim_op::ds_create, [] { return common::plat_ds_create(); }); }
int32_t plat_ds_set_cooperative_level(plat_window window, uint32_t level) {
    return checked(sim_op::ds_set_cooperative_level,
                   [&] { return common::plat_ds_set_cooperative_level(window, level); });
}
int32_t plat_ds_create_buffer(uint32_t flags) {
    return checked(sim_op::ds_create_buffer, [&] { return common::plat_ds_create_buffer(flags); });
}
int32_t plat_ds_set_format(const plat_wave_format* format) {
    return checked(sim_op::ds_set_format, [&] { return common::plat_ds_set_format(format); });
}
int32_t plat_ds_get_caps(uint32_t* buffer_bytes) {
    return checked(sim_op::ds_get_caps, [&] { return common::plat_ds_get_caps(buffer_bytes); });
}

// The buffer plays whatever Play returns: the game never looks.
int32_t plat_ds_play(uint32_t flags) {
    const int32_t r = check(sim_op::ds_play);
    const int32_t played = common::plat_ds_play(flags);
    return r != PLAT_OK ? r : played;
}

int32_t plat_ds_get_position(uint32_t* play, uint32_t* write) {
    return checked(sim_op::ds_get_position,
                   [&] { return common::plat_ds_get_position(play, write); });
}
int32_t plat_ds_lock(uint32_t offset, uint32_t bytes, uint8_t** p1, uint32_t* n1, uint8_t** p2,
                     uint32_t* n2) {
    return checked(sim_op::ds_lock,
                   [&] { return common::plat_ds_lock(offset, bytes, p1, n1, p2, n2); });
}

// The lock is always given back, and what was written always kept.
int32_t plat_ds_unlock(uint8_t* p1, uint32_t n1, uint8_t* p2, uint32_t n2) {
    const int32_t r = check(sim_op::ds_unlock);
    st->audio_written += (p1 ? n1 : 0) + (p2 ? n2 : 0);
    if (st->audio_hook) {
        if (p1 && n1) st->audio_hook(p1, n1);
        if (p2 && n2) st->audio_hook(p2, n2);
    }
    if (st->keep_records) {
        if (p1) st->audio.insert(st->audio.end(), p1, p1 + n1);
        if (p2) st->audio.insert(st->audio.end(), p2, p2 + n2);
    }
    const int32_t unlocked = common::plat_ds_unlock(p1, n1, p2, n2);
    return r != PLAT_OK ? r : unlocked;
}

int32_t plat_ds_restore() { return checked(sim_op::ds_restore, [] { return common::plat_ds_restore(); }); }

// ---- traces ------------------------------------------------------------------

void plat_sfx_trace(const char* name, uint16_t channel, uint32_t length) {
    st->sfx.push_back(sim_sfx{window_passes() + 1, name, channel, length, st->audio_written});
    common::plat_sfx_trace(name, channel, length);
}
