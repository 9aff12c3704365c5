// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/common/recorder.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <mutex>

#ifndef TAV_VERSION
#define TAV_VERSION "unknown"
#endif

namespace {

struct recording {
    bool open = false;
    std::string path;
    std::string head;   // the comments
    std::string lines;  // the events, ticks and checks
    uint32_t last_pass = 0;
    uint32_t ticks_at_end = 0;  // at the end of the pass before
    bool game_over_written = false;
    void (*listener)(uint32_t, uint64_t) = nullptr;
};

recording rec;

// The gate. `gate_on` is set before the clock starts and read by its thread.
std::atomic<bool> gate_on{false};
std::mutex gate_mutex;
std::condition_variable gate_cv;
bool gate_closed = false;
uint32_t gate_ticks = 0;

void add_line(uint32_t pass, const char* what) {
    char line[64];
    std::snprintf(line, sizeof line, "%u %s\n", static_cast<unsigned>(pass), what);
    rec.lines += line;
}

}  // namespace

bool recorder_open(const char* path, const char* about) {
    rec = recording{};
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    char date[64] = "an unknown date";
    const std::time_t now = std::time(nullptr);
    // Once, on the main thread, before the clock's thread exists: the
    // standard call's shared result is safe here, on every system.
    if (const std::tm* utc = std::gmtime(&now)) {
        std::strftime(date, sizeof date, "%Y-%m-%d %H:%M UTC", utc);
    }
    rec.head = std::string("# TAV ") + TAV_VERSION + " recording of " + date + "\n";
    if (about) rec.head += about;
    const bool ok = std::fputs(rec.head.c_str(), f) >= 0;
    if (std::fclose(f) != 0 || !ok) return false;
    rec.open = true;
    rec.path = path;
    rec.lines.reserve(1 << 20);
    // The first ticks wait for the first pass's wait, as every later pass's do.
    {
        std::lock_guard<std::mutex> lock(gate_mutex);
        gate_closed = true;
    }
    gate_on = true;
    return true;
}

void recorder_on_check(void (*listener)(uint32_t, uint64_t)) { rec.listener = listener; }

bool recorder_active() { return rec.open || rec.listener; }

void recorder_take(uint32_t pass, const plat_msg& msg) {
    if (!rec.open) return;
    char what[48];
    switch (msg.message) {
    case WM_MOUSEMOVE:
        std::snprintf(what, sizeof what, "move %u %u", msg.lparam & 0xFFFF,
                      msg.lparam >> 16);
        break;
    case WM_LBUTTONDOWN: std::snprintf(what, sizeof what, "down"); break;
    case WM_LBUTTONUP: std::snprintf(what, sizeof what, "up"); break;
    case WM_RBUTTONDOWN: std::snprintf(what, sizeof what, "rdown"); break;
    case WM_RBUTTONUP: std::snprintf(what, sizeof what, "rup"); break;
    case WM_CHAR:
        // Any character counts the same; the script holds codes up to 65535.
        std::snprintf(what, sizeof what, "char %u", msg.wparam > 0xFFFF ? 0xFFFFu : msg.wparam);
        break;
    case WM_QUIT: std::snprintf(what, sizeof what, "quit"); break;
    default: return;
    }
    add_line(pass, what);
}

void recorder_pass_end(uint32_t pass, uint32_t ticks, uint64_t (*checkpoint)(),
                       bool game_over) {
    if (!recorder_active()) return;
    if (rec.open) {
        const uint32_t passed = ticks - rec.ticks_at_end;
        if (passed != 1) {
            char what[32];
            std::snprintf(what, sizeof what, "ticks %u", static_cast<unsigned>(passed));
            add_line(pass, what);
        }
        rec.ticks_at_end = ticks;
        rec.last_pass = pass;
    }
    if (pass % RECORDER_CHECK_EVERY == 0) {
        const uint64_t hash = checkpoint();
        if (rec.open) {
            char what[40];
            std::snprintf(what, sizeof what, "check %016llx",
                          static_cast<unsigned long long>(hash));
            add_line(pass, what);
        }
        if (rec.listener) rec.listener(pass, hash);
    }
    if (game_over && rec.open && !rec.game_over_written) {
        rec.game_over_written = true;
        recorder_flush();
    }
}

std::string recorder_text() {
    if (!rec.open) return "";
    char passes[160];
    std::snprintf(passes, sizeof passes,
                  "# %u passes: tav-headless --frames %u --input FILE replays them\n",
                  static_cast<unsigned>(rec.last_pass),
                  static_cast<unsigned>(rec.last_pass + 1));
    return rec.head + passes + rec.lines;
}

bool recorder_flush() {
    if (!rec.open) return true;
    const std::string text = recorder_text();
    std::FILE* f = std::fopen(rec.path.c_str(), "wb");
    bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok) std::fprintf(stderr, "tav: cannot write the recording %s\n", rec.path.c_str());
    return ok;
}

void recorder_reset() {
    rec = recording{};
    recorder_gate_open();
    gate_on = false;
    std::lock_guard<std::mutex> lock(gate_mutex);
    gate_ticks = 0;
}

// ---- the clock gate ------------------------------------------------------------

void recorder_run_tick(plat_timer_proc proc, uint32_t id, uintptr_t user) {
    if (!gate_on.load()) {
        proc(id, 0, user, 0, 0);
        return;
    }
    std::unique_lock<std::mutex> lock(gate_mutex);
    gate_cv.wait(lock, [] { return !gate_closed; });
    proc(id, 0, user, 0, 0);
    ++gate_ticks;
}

uint32_t recorder_gate_close() {
    std::lock_guard<std::mutex> lock(gate_mutex);
    gate_closed = gate_on.load();
    return gate_ticks;
}

void recorder_gate_open() {
    {
        std::lock_guard<std::mutex> lock(gate_mutex);
        gate_closed = false;
    }
    gate_cv.notify_all();
}

void recorder_threaded_pass_end(uint32_t pass, uint64_t (*checkpoint)(),
                                bool game_over) {
    if (!recorder_active()) return;
    recorder_pass_end(pass, recorder_gate_close(), checkpoint, game_over);
}
