// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/common/recorder.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "platform/common/out_file.h"
#include "platform/common/queue.h"

#ifndef TAV_VERSION
#define TAV_VERSION "unknown"
#endif

namespace {

struct recording {
    bool open = false;      // the file takes lines
    bool failed = false;    // a write failed: said once, the rest not written
    std::FILE* file = nullptr;
    std::string path;
    std::string who = "tav";
    std::string lines;      // since the last write: a few passes' worth
    uint64_t written = 0;   // bytes in the file, every one of whole lines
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
uint32_t gate_ticks_at_close = 0;

void add_line(uint32_t pass, const char* what) {
    char line[64];
    std::snprintf(line, sizeof line, "%u %s\n", static_cast<unsigned>(pass), what);
    rec.lines += line;
}

// Appends the lines kept so far to the file and hands them to the system,
// so that a process killed after this loses nothing before it. A write
// that fails (a full disk) is said once; the file is cut back to the end of
// its last whole line, and the game is asked to end.
bool write_lines() {
    if (!rec.open) return !rec.failed;
    if (rec.lines.empty()) return true;
    const size_t n = std::fwrite(rec.lines.data(), 1, rec.lines.size(), rec.file);
    if (n == rec.lines.size() && std::fflush(rec.file) == 0) {
        rec.written += n;
        rec.lines.clear();
        return true;
    }
    const int why = errno;
    out_file_cut(rec.file, rec.written);
    std::fclose(rec.file);
    rec.file = nullptr;
    rec.open = false;
    rec.failed = true;
    rec.lines.clear();
    std::fprintf(stderr, "%s: cannot write the recording %s: %s\n", rec.who.c_str(),
                 rec.path.c_str(), std::strerror(why));
    // No tick waits for a recording any more.
    gate_on = false;
    recorder_gate_open();
    queue_quit_soon();
    return false;
}

}  // namespace

bool recorder_open(const char* path, const char* about, const char* who) {
    if (rec.file) std::fclose(rec.file);
    rec = recording{};
    if (who) rec.who = who;
    std::FILE* f = out_file_open(path);
    if (!f) return false;
    // Unbuffered: each write goes to the system whole, so that a failed one
    // leaves nothing in a buffer to come out after the file is cut back.
    std::setvbuf(f, nullptr, _IONBF, 0);
    char date[64] = "an unknown date";
    const std::time_t now = std::time(nullptr);
    // Once, on the main thread, before the clock's thread exists: the
    // standard call's shared result is safe here, on every system.
    if (const std::tm* utc = std::gmtime(&now)) {
        std::strftime(date, sizeof date, "%Y-%m-%d %H:%M UTC", utc);
    }
    std::string head = std::string("# TAV ") + TAV_VERSION + " recording of " + date + "\n";
    if (about) head += about;
    if (std::fwrite(head.data(), 1, head.size(), f) != head.size() || std::fflush(f) != 0) {
        std::fclose(f);
        return false;
    }
    rec.file = f;
    rec.open = true;
    rec.path = path;
    rec.written = head.size();
    rec.lines.reserve(1 << 12);
    // The first ticks wait for the first pass's wait, as every later pass's do.
    {
        std::lock_guard<std::mutex> lock(gate_mutex);
        gate_closed = true;
        gate_ticks_at_close = gate_ticks;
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
        // x is the low half and y the high half: lparam 0x00C80064 gives "move 100 200".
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
    const bool check = pass % RECORDER_CHECK_EVERY == 0;
    if (check) {
        const uint64_t hash = checkpoint();
        if (rec.open) {
            char what[40];
            std::snprintf(what, sizeof what, "check %016llx",
                          static_cast<unsigned long long>(hash));
            add_line(pass, what);
        }
        if (rec.listener) rec.listener(pass, hash);
    }
    const bool game_over_now = game_over && rec.open && !rec.game_over_written;
    if (game_over_now) rec.game_over_written = true;
    if (check || game_over_now) write_lines();
}

bool recorder_flush() {
    if (!rec.open) return !rec.failed;
    char passes[160];
    std::snprintf(passes, sizeof passes,
                  "# %u passes: tav-headless --frames %u --input FILE replays them\n",
                  static_cast<unsigned>(rec.last_pass),
                  static_cast<unsigned>(rec.last_pass + 1));
    rec.lines += passes;
    if (!write_lines()) return false;
    rec.open = false;
    if (std::fclose(rec.file) != 0) {
        rec.failed = true;
        std::fprintf(stderr, "%s: cannot write the recording %s: %s\n", rec.who.c_str(),
                     rec.path.c_str(), std::strerror(errno));
    }
    rec.file = nullptr;
    return !rec.failed;
}

void recorder_reset() {
    if (rec.file) std::fclose(rec.file);
    rec = recording{};
    recorder_gate_open();
    gate_on = false;
    std::lock_guard<std::mutex> lock(gate_mutex);
    gate_ticks = 0;
    gate_ticks_at_close = 0;
}

// ---- the clock gate ------------------------------------------------------------

void recorder_run_tick(plat_timer_proc proc, uint32_t id, uintptr_t user) {
    if (!gate_on.load()) {
        proc(id, 0, user, 0, 0);
        return;
    }
    std::unique_lock<std::mutex> lock(gate_mutex);
    gate_cv.wait(lock, [] { return !gate_closed; });
    // A pass that has had a second's worth of ticks has all that a real
    // clock can owe it (platform/common/tick_clock.h): more would only be a
    // stalled frame loop's, and a recording holds no more than that.
    if (gate_ticks - gate_ticks_at_close >= RECORDER_MAX_TICKS) return;
    proc(id, 0, user, 0, 0);
    ++gate_ticks;
}

uint32_t recorder_gate_close() {
    std::lock_guard<std::mutex> lock(gate_mutex);
    gate_closed = gate_on.load();
    gate_ticks_at_close = gate_ticks;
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
    // The gate closes before the checkpoint is taken, so no tick changes the state being hashed.
    // It is still closed on return.
    recorder_pass_end(pass, recorder_gate_close(), checkpoint, game_over);
}
