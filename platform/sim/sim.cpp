// SPDX-License-Identifier: GPL-2.0-or-later
// The simulated platform. See sim.h.

#include "platform/sim/sim.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#if __has_include(<valgrind/memcheck.h>)
#include <valgrind/memcheck.h>
#else
#define VALGRIND_MAKE_MEM_UNDEFINED(p, n) ((void)(p), (void)(n))
#endif

#include "app/app.h"
#include "platform/common/queue.h"
#include "platform/common/recorder.h"
#include "platform/common/stdio_file.h"

namespace {

struct fault {
    int32_t result;
    uint32_t times;
};

using file_bytes = std::shared_ptr<const std::vector<uint8_t>>;

struct sim_exit {
    int32_t code;
};

constexpr uint32_t SCREEN_ROWS = 600;
constexpr uint32_t SCREEN_WIDTH = 800;
// 16 ms of 44100 Hz samples, in tenths of a sample.
constexpr uint64_t TENTH_SAMPLES_PER_TICK = 7056;

struct sim_state {
    std::array<fault, static_cast<size_t>(sim_op::count)> faults{};
    std::vector<sim_op> calls;
    std::vector<sim_box> boxes;
    std::vector<plat_msg> default_calls;
    std::vector<std::pair<void*, uint32_t>> allocations;  // with their sizes
    std::map<std::string, file_bytes> files;
    uint32_t fail_alloc_size = 0;
    uint32_t alloc_limit = 0;
    bool echo = false;
    bool keep_records = true;

    bool class_registered = false;
    bool window_shown = false;
    bool cursor_visible = true;
    uint32_t passes = 0;
    uint32_t frame_limit = 0;
    std::multimap<uint32_t, plat_msg> script;

    plat_timer_proc timer = nullptr;
    uintptr_t timer_user = 0;
    uint32_t ticks_per_wait = 1;
    uint32_t ticks = 0;

    bool paced = false;
    std::map<uint32_t, uint32_t> paces;  // pass -> ticks, where not 1
    uint32_t ticks_at_pass_end = 0;
    std::map<uint32_t, uint64_t> checks;
    sim_desync desync;
    uint32_t checks_passed = 0;
    bool stop_at_desync = true;
    bool limit_displaced = false;

    int32_t pitch = 1024;
    std::vector<uint8_t> screen;
    std::array<uint8_t, 1024> palette{};
    std::array<uint8_t, 1024> pending_palette{};
    uint32_t frames_shown = 0;
    std::function<void(uint32_t)> frame_hook;

    uint32_t sound_size = 65536;
    std::vector<uint8_t> sound;
    bool playing = false;
    uint64_t cursor_tenths = 0;
    std::vector<uint8_t> audio;
    uint32_t audio_written = 0;  // counted even where the blocks are not kept
    std::vector<sim_sfx> sfx;
};

sim_state* st = new sim_state;

// Records a checked call and returns the result it is to give.
int32_t check(sim_op op) {
    if (st->keep_records) st->calls.push_back(op);
    fault& f = st->faults[static_cast<size_t>(op)];
    if (f.times == 0) return PLAT_OK;
    --f.times;
    return f.result;
}

uint32_t play_cursor() {
    if (!st->playing || st->sound.empty()) return 0;
    return static_cast<uint32_t>((st->cursor_tenths / 10) % st->sound.size());
}

void tick() {
    if (st->playing) st->cursor_tenths += TENTH_SAMPLES_PER_TICK;
    ++st->ticks;
    st->timer(1, 0, st->timer_user, 0, 0);
}

// Buffers of earlier runs, by size, kept for the next run's requests of
// the same size: a fuzz target asks for the same megabyte blocks thousands
// of times a second, and fresh pages to fill each time would cost more in
// page faults than the run itself. Capped, the rest goes back.
// The list is never destroyed, so that the leak checker at exit still
// finds the blocks through it.
constexpr uint64_t SPARE_LIMIT = 64u << 20;
std::multimap<uint32_t, void*>& spare = *new std::multimap<uint32_t, void*>;
uint64_t spare_bytes = 0;

void* take_spare(uint32_t size) {
    const auto found = spare.find(size);
    if (found == spare.end()) return nullptr;
    void* p = found->second;
    spare.erase(found);
    spare_bytes -= size;
    return p;
}

}  // namespace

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
    // The screen's memory stays with the process: making the surface fills
    // it again, and a fresh 600 KB every run (a fuzz target runs thousands
    // a second) would cost more in page faults than the run itself.
    std::vector<uint8_t> screen = std::move(st->screen);
    screen.clear();
    delete st;
    st = new sim_state;
    st->screen = std::move(screen);
    queue_clear();
    recorder_reset();
}

void sim_fail(sim_op op, int32_t result, uint32_t times) {
    st->faults[static_cast<size_t>(op)] = fault{result, times};
}
void sim_fail_alloc(uint32_t size) { st->fail_alloc_size = size; }
void sim_fail_alloc_above(uint32_t size) { st->alloc_limit = size; }
void sim_add_file(const std::string& name, std::vector<uint8_t> data) {
    st->files[name] = std::make_shared<const std::vector<uint8_t>>(std::move(data));
}
void sim_set_pitch(int32_t pitch) { st->pitch = pitch; }
void sim_set_ticks_per_wait(uint32_t ticks) { st->ticks_per_wait = ticks; }
void sim_set_sound_buffer_size(uint32_t bytes) { st->sound_size = bytes; }
void sim_set_play_cursor(uint32_t pos) { st->cursor_tenths = uint64_t{pos} * 10; }
void sim_set_frame_limit(uint32_t passes) { st->frame_limit = passes; }
void sim_post_at(uint32_t pass, const plat_msg& msg) {
    st->script.emplace(pass, msg);
}
void sim_pace_ticks(uint32_t pass, uint32_t ticks) {
    st->paced = true;
    st->paces[pass] = ticks;
}
void sim_expect_check(uint32_t pass, uint64_t hash) { st->checks[pass] = hash; }
const sim_desync& sim_first_desync() { return st->desync; }
uint32_t sim_checks_passed() { return st->checks_passed; }
void sim_stop_at_desync(bool stop) { st->stop_at_desync = stop; }
void sim_post(const plat_msg& msg) { queue_post(msg); }
void sim_on_frame(std::function<void(uint32_t)> hook) {
    st->frame_hook = std::move(hook);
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

bool sim_run_part(const std::function<void()>& part, int32_t* code) {
    try {
        part();
        return true;
    } catch (const sim_exit& e) {
        *code = e.code;
        return false;
    }
}

const std::vector<sim_box>& sim_boxes() { return st->boxes; }
const std::vector<sim_op>& sim_calls() { return st->calls; }
const std::vector<plat_msg>& sim_default_calls() { return st->default_calls; }
uint32_t sim_call_count(sim_op op) {
    uint32_t n = 0;
    for (sim_op c : st->calls) n += c == op;
    return n;
}
uint32_t sim_passes() { return st->passes; }
uint32_t sim_ticks() { return st->ticks; }
uint32_t sim_frames_shown() { return st->frames_shown; }
bool sim_cursor_visible() { return st->cursor_visible; }
bool sim_window_shown() { return st->window_shown; }
bool sim_timer_running() { return st->timer != nullptr; }
uint8_t* sim_screen() { return st->screen.empty() ? nullptr : st->screen.data(); }
int32_t sim_pitch() { return st->pitch; }
const uint8_t* sim_palette() { return st->palette.data(); }
const std::vector<uint8_t>& sim_audio() { return st->audio; }
void sim_clear_audio() { st->audio.clear(); }
uint8_t* sim_sound_buffer() { return st->sound.empty() ? nullptr : st->sound.data(); }
uint32_t sim_play_cursor() { return play_cursor(); }
const std::vector<sim_sfx>& sim_sfx_calls() { return st->sfx; }

plat_msg sim_mouse_move(uint32_t x, uint32_t y) {
    return plat_msg{1, WM_MOUSEMOVE, 0, ((y & 0xFFFF) << 16) | (x & 0xFFFF)};
}
plat_msg sim_message(uint32_t message, uint32_t wparam) {
    return plat_msg{message == WM_QUIT ? 0u : 1u, message, wparam, 0};
}

// ---- window, messages, boxes, cursor -----------------------------------------

bool plat_register_class(const char*) {
    st->class_registered = check(sim_op::register_class) == PLAT_OK;
    return st->class_registered;
}

plat_window plat_create_window(const char*, const char*, int32_t, int32_t,
                               int32_t, int32_t) {
    return check(sim_op::create_window) == PLAT_OK ? 1 : 0;
}

void plat_show_window(plat_window, int32_t) { st->window_shown = true; }
void plat_show_cursor(bool show) { st->cursor_visible = show; }

bool plat_peek_message(plat_msg* out) {
    ++st->passes;
    auto [first, last] = st->script.equal_range(st->passes);
    for (auto it = first; it != last; ++it) queue_post(it->second);
    st->script.erase(first, last);
    // The limit's quit is the harness's, not input: it is not recorded.
    if (st->frame_limit && st->passes >= st->frame_limit) {
        st->limit_displaced = queue_length() > 0;
        *out = sim_message(WM_QUIT);
        return true;
    }
    if (!queue_take(out)) return false;
    recorder_take(st->passes, *out);
    return true;
}

void plat_translate_message(const plat_msg*) {}

int32_t plat_def_window_proc(plat_window window, uint32_t message, uint32_t wparam,
                             uint32_t lparam) {
    st->default_calls.push_back(plat_msg{window, message, wparam, lparam});
    return SIM_DEFAULT_RESULT;
}

void plat_post_quit_message(int32_t code) {
    queue_post(plat_msg{0, WM_QUIT, static_cast<uint32_t>(code), 0});
}

void plat_message_box(plat_window owner, const char* text, const char* title,
                      uint32_t style) {
    st->boxes.push_back(sim_box{owner, title, text, style});
    if (st->echo) {
        std::printf("box: %s: %s\n", title, text);
        std::fflush(stdout);
    }
}

void plat_exit_process(int32_t code) { throw sim_exit{code}; }

void* plat_alloc(uint32_t size) {
    if (st->fail_alloc_size && size == st->fail_alloc_size) return nullptr;
    if (st->alloc_limit && size > st->alloc_limit) return nullptr;
    // Fresh memory holds a pattern, not zeros, as the SDL and web builds'
    // malloc gives garbage: a read of a byte the game never wrote then
    // changes what the tests and the fuzzers see, and valgrind is told that
    // the pattern is not written. What the game needs zeroed it zeroes
    // itself.
    const uint32_t n = size ? size : 1;
    void* p = take_spare(n);
    if (!p) p = std::malloc(n);
    if (!p) return nullptr;
    std::memset(p, SIM_ALLOC_FILL, n);
    VALGRIND_MAKE_MEM_UNDEFINED(p, n);
    st->allocations.emplace_back(p, n);
    return p;
}

// ---- files -------------------------------------------------------------------

// A file of the folder, or one of the files given to sim_add_file. The
// handle shares the bytes, so it may outlive a sim_reset.
struct plat_file {
    std::FILE* disk = nullptr;
    file_bytes memory;
    uint64_t pos = 0;
};

plat_file* plat_file_open(const char* name) {
    auto found = st->files.find(name);
    if (found != st->files.end()) return new plat_file{nullptr, found->second, 0};
    std::FILE* f = stdio_file_open(name);
    return f ? new plat_file{f, nullptr, 0} : nullptr;
}

uint32_t plat_file_read(plat_file* file, void* out, uint32_t size) {
    if (file->disk) return static_cast<uint32_t>(std::fread(out, 1, size, file->disk));
    const uint64_t length = file->memory->size();
    const uint64_t left = file->pos < length ? length - file->pos : 0;
    const uint32_t n = left < size ? static_cast<uint32_t>(left) : size;
    if (n) std::memcpy(out, file->memory->data() + file->pos, n);
    file->pos += n;
    return n;
}

uint64_t plat_file_size(plat_file* file) {
    return file->disk ? stdio_file_size(file->disk) : file->memory->size();
}

int32_t plat_file_seek(plat_file* file, uint64_t offset) {
    if (file->disk) return stdio_file_seek(file->disk, offset);
    if (offset > file->memory->size()) return PLAT_FAIL;
    file->pos = offset;
    return PLAT_OK;
}

void plat_file_close(plat_file* file) {
    if (file->disk) std::fclose(file->disk);
    delete file;
}

// ---- timer -------------------------------------------------------------------

int32_t plat_time_begin_period(uint32_t) { return PLAT_OK; }
int32_t plat_time_end_period(uint32_t) { return PLAT_OK; }

uint32_t plat_time_set_event(uint32_t, uint32_t, plat_timer_proc proc,
                             uintptr_t user) {
    if (check(sim_op::time_set_event) != PLAT_OK) return 0;
    st->timer = proc;
    st->timer_user = user;
    return 1;
}

int32_t plat_time_kill_event(uint32_t) {
    st->timer = nullptr;
    recorder_flush();  // the first step of shutdown: no pass comes after it
    return PLAT_OK;
}

void plat_wait_tick(const std::atomic<uint8_t>& ready) {
    if (!st->timer) {
        std::fprintf(stderr, "sim: the frame loop waits on a clock that does not run\n");
        std::abort();
    }
    if (!st->paced) {
        for (uint32_t i = 0; i < st->ticks_per_wait; ++i) tick();
    }
    while (ready.load() == 0) tick();
}

// ---- recording and replay ------------------------------------------------------

void plat_pass_end(uint64_t (*checkpoint)(), bool game_over) {
    const uint32_t pass = st->passes;
    if (st->paced && st->timer) {
        const auto pace = st->paces.find(pass);
        const uint32_t due =
            st->ticks_at_pass_end + (pace == st->paces.end() ? 1 : pace->second);
        // A recording that is wrong about its clock ticks too often here;
        // its checks tell.
        while (st->ticks < due) tick();
    }
    st->ticks_at_pass_end = st->ticks;
    recorder_pass_end(pass, st->ticks, checkpoint, game_over);
    const auto check = st->checks.find(pass);
    // Where the limit's quit took the place of the recorded message, the
    // pass is not the one recorded.
    if (check == st->checks.end() || st->limit_displaced) return;
    const uint64_t got = checkpoint();
    if (got == check->second) {
        ++st->checks_passed;
        return;
    }
    if (st->desync.pass == 0) st->desync = sim_desync{pass, check->second, got};
    if (st->stop_at_desync) throw sim_exit{3};
}

// ---- display -----------------------------------------------------------------

int32_t plat_dd_create() { return check(sim_op::dd_create); }
int32_t plat_dd_set_cooperative_level(plat_window, uint32_t) {
    return check(sim_op::dd_set_cooperative_level);
}
int32_t plat_dd_set_display_mode(uint32_t, uint32_t, uint32_t) {
    return check(sim_op::dd_set_display_mode);
}

int32_t plat_dd_create_surface(const plat_surface_desc*) {
    const int32_t r = check(sim_op::dd_create_surface);
    if (r != PLAT_OK) return r;
    // Screen memory starts out as whatever the card held, not as black.
    st->screen.assign(static_cast<size_t>(st->pitch) * SCREEN_ROWS, 0xEE);
    return r;
}

int32_t plat_dd_get_attached_surface(uint32_t) {
    return check(sim_op::dd_get_attached_surface);
}

int32_t plat_dd_lock(plat_surface_desc* desc) {
    const int32_t r = check(sim_op::dd_lock);
    if (r != PLAT_OK) return r;
    desc->surface = st->screen.data();
    desc->pitch = st->pitch;
    desc->height = SCREEN_ROWS;
    desc->width = SCREEN_WIDTH;
    return r;
}

int32_t plat_dd_restore() { return check(sim_op::dd_restore); }
int32_t plat_dd_unlock() { return check(sim_op::dd_unlock); }

int32_t plat_dd_create_palette(uint32_t, const uint8_t* entries) {
    const int32_t r = check(sim_op::dd_create_palette);
    if (r == PLAT_OK) std::memcpy(st->pending_palette.data(), entries, 1024);
    return r;
}

int32_t plat_dd_set_palette() {
    const int32_t r = check(sim_op::dd_set_palette);
    if (r == PLAT_OK) st->palette = st->pending_palette;
    return r;
}

void plat_dd_show() {
    ++st->frames_shown;
    if (st->frame_hook) st->frame_hook(st->frames_shown);
}

// ---- sound -------------------------------------------------------------------

int32_t plat_ds_create() { return check(sim_op::ds_create); }
int32_t plat_ds_set_cooperative_level(plat_window, uint32_t) {
    return check(sim_op::ds_set_cooperative_level);
}

int32_t plat_ds_create_buffer(uint32_t) {
    const int32_t r = check(sim_op::ds_create_buffer);
    if (r == PLAT_OK) st->sound.assign(st->sound_size, 128);
    return r;
}

int32_t plat_ds_set_format(const plat_wave_format*) {
    return check(sim_op::ds_set_format);
}

int32_t plat_ds_get_caps(uint32_t* buffer_bytes) {
    const int32_t r = check(sim_op::ds_get_caps);
    if (r == PLAT_OK) *buffer_bytes = static_cast<uint32_t>(st->sound.size());
    return r;
}

int32_t plat_ds_play(uint32_t) {
    const int32_t r = check(sim_op::ds_play);
    st->playing = true;
    st->cursor_tenths = 0;
    return r;
}

int32_t plat_ds_get_position(uint32_t* play, uint32_t* write) {
    const int32_t r = check(sim_op::ds_get_position);
    if (r != PLAT_OK) return r;
    *play = play_cursor();
    *write = st->sound.empty() ? 0 : static_cast<uint32_t>((*play + 1024) % st->sound.size());
    return r;
}

int32_t plat_ds_lock(uint32_t offset, uint32_t bytes, uint8_t** p1,
                     uint32_t* n1, uint8_t** p2, uint32_t* n2) {
    const int32_t r = check(sim_op::ds_lock);
    if (r != PLAT_OK) return r;
    const uint32_t size = static_cast<uint32_t>(st->sound.size());
    if (offset >= size || bytes > size) return DSERR_INVALIDPARAM;
    const uint32_t first = bytes < size - offset ? bytes : size - offset;
    *p1 = st->sound.data() + offset;
    *n1 = first;
    *p2 = first < bytes ? st->sound.data() : nullptr;
    *n2 = bytes - first;
    return r;
}

int32_t plat_ds_unlock(uint8_t* p1, uint32_t n1, uint8_t* p2, uint32_t n2) {
    const int32_t r = check(sim_op::ds_unlock);
    st->audio_written += (p1 ? n1 : 0) + (p2 ? n2 : 0);
    if (!st->keep_records) return r;
    if (p1) st->audio.insert(st->audio.end(), p1, p1 + n1);
    if (p2) st->audio.insert(st->audio.end(), p2, p2 + n2);
    return r;
}

int32_t plat_ds_restore() { return check(sim_op::ds_restore); }

// ---- traces ------------------------------------------------------------------

void plat_sfx_trace(const char* name, uint16_t channel, uint32_t length) {
    st->sfx.push_back(sim_sfx{st->passes + 1, name, channel, length,
                              st->audio_written});
}
