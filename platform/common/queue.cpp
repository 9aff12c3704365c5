// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/common/queue.h"

#include <atomic>
#include <csignal>
#include <deque>

namespace {

std::deque<plat_msg> pending;
// Messages taken since the start, and the place (in that count) of the one
// move that waits, so that a newer move finds it without a search.
uint64_t taken;
constexpr uint64_t NO_MOVE = UINT64_MAX;
uint64_t move_at = NO_MOVE;

// Set by a signal's handler, turned into the quit message by the next
// take. Lock-free, so that setting it is safe inside a handler.
std::atomic<bool> quit_asked{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// A second signal before the first was taken (the game waits in a box, or
// hangs) ends the process as the signal's default would.
void on_signal(int sig) {
    if (quit_asked.exchange(true)) {
        std::signal(sig, SIG_DFL);
        std::raise(sig);
    }
}

// A signal that the game was started with ignored (SIGHUP under nohup,
// SIGINT in a shell's background job) stays ignored.
void catch_signal(int sig) {
    if (std::signal(sig, on_signal) == SIG_IGN) std::signal(sig, SIG_IGN);
}

}  // namespace

void queue_post(const plat_msg& msg) {
    if (msg.message == WM_MOUSEMOVE) {
        if (move_at != NO_MOVE) {
            pending[static_cast<size_t>(move_at - taken)] = msg;
            return;
        }
        move_at = taken + pending.size();
    }
    pending.push_back(msg);
}

bool queue_take(plat_msg* out) {
    if (quit_asked.exchange(false)) {
        *out = plat_msg{0, WM_QUIT, 0, 0};
        return true;
    }
    if (pending.empty()) return false;
    *out = pending.front();
    pending.pop_front();
    if (move_at == taken) move_at = NO_MOVE;
    ++taken;
    return true;
}

void queue_clear() {
    pending.clear();
    taken = 0;
    move_at = NO_MOVE;
    quit_asked.store(false);
}

uint32_t queue_length() { return static_cast<uint32_t>(pending.size()); }

void queue_quit_soon() { quit_asked.store(true); }

void queue_quit_on_signals() {
    catch_signal(SIGINT);
    catch_signal(SIGTERM);
#ifdef SIGHUP
    catch_signal(SIGHUP);
#endif
}
