// SPDX-License-Identifier: GPL-2.0-or-later
// The SDL back-end's clock: the game's tick on the schedule of
// platform/common/tick_clock.h.
//
// The frame loop spends nearly all of each period waiting for the next
// tick, so the tick runs there: the waiting thread sleeps until the tick is
// due and runs it itself, and goes on at once to the frame that the tick
// releases. A thread would otherwise have to wake for the tick and wake the
// frame loop in turn, two hand-overs a tick for a few microseconds of work.
// A tick that falls due while the frame loop is busy (a slow frame, a
// message box) is run all the same, by the clock's own thread: it sleeps on
// an alarm set a little after the next tick's time, which each tick moves
// on, and wakes only when a tick has waited that long. Either way a tick
// runs under the clock's lock, so that no tick overlaps the next and what
// the tick touches passes from one thread to the other with the lock.
//
// With TAV_CLOCK_CHECK set, the clock says when it stops how many ticks it
// ran against how many were due since it started (bench/tick_rate).

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#if defined(__linux__)
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>
#endif

#include "platform/common/backend.h"
#include "platform/common/tick_clock.h"

namespace {

using steady = std::chrono::steady_clock;

// How long a due tick waits for the frame loop before the clock's thread
// runs it: the frame loop wakes within this, so the thread stays asleep.
constexpr auto BACKSTOP_GRACE = std::chrono::milliseconds(2);

std::mutex clock_mutex;  // the schedule; held while a tick runs
steady::time_point origin;
tick_clock schedule;
void (*tick_proc)();
bool running;
bool stopping;
uint64_t ticks_run;
double seconds_run;
uint32_t period;  // ms
std::thread backstop;

uint64_t now_us() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(steady::now() - origin).count());
}

steady::time_point next_due() {
    return origin + std::chrono::microseconds(tick_clock_next_us(&schedule));
}

// The alarm that wakes the clock's thread. On Linux a timer of the kernel,
// which setting wakes no one; elsewhere a time that the thread sleeps
// until and finds moved on when it wakes.
#if defined(__linux__)
int alarm_fd = -1;
int stop_fd = -1;

bool alarm_open() {
    alarm_fd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    stop_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return alarm_fd >= 0 && stop_fd >= 0;
}

void alarm_close() {
    if (alarm_fd >= 0) close(alarm_fd);
    if (stop_fd >= 0) close(stop_fd);
    alarm_fd = stop_fd = -1;
}

// steady_clock is CLOCK_MONOTONIC on Linux.
void alarm_set(steady::time_point at) {
    const auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
    itimerspec t{};
    t.it_value.tv_sec = static_cast<time_t>(ns / 1000000000);
    t.it_value.tv_nsec = static_cast<long>(ns % 1000000000);
    if (t.it_value.tv_sec == 0 && t.it_value.tv_nsec == 0) t.it_value.tv_nsec = 1;
    timerfd_settime(alarm_fd, TFD_TIMER_ABSTIME, &t, nullptr);
}

void alarm_stop() {
    const uint64_t one = 1;
    if (write(stop_fd, &one, sizeof one) < 0) std::perror("tav: clock");
}

// Without the lock. False once the clock stops.
bool alarm_wait(std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    pollfd fds[2] = {{alarm_fd, POLLIN, 0}, {stop_fd, POLLIN, 0}};
    while (poll(fds, 2, -1) < 0) {
    }
    uint64_t expired = 0;
    if (read(alarm_fd, &expired, sizeof expired) < 0) expired = 0;
    lock.lock();
    return !stopping;
}
#else
std::condition_variable alarm_wake;
steady::time_point alarm_at;

bool alarm_open() { return true; }
void alarm_close() {}
void alarm_set(steady::time_point at) { alarm_at = at; }
void alarm_stop() { alarm_wake.notify_all(); }

bool alarm_wait(std::unique_lock<std::mutex>& lock) {
    while (!stopping && steady::now() < alarm_at) alarm_wake.wait_until(lock, alarm_at);
    return !stopping;
}
#endif

// Under the lock: every tick due by now. True when one ran.
bool run_due_ticks() {
    const uint32_t due = tick_clock_take(&schedule, now_us());
    for (uint32_t n = due; n > 0 && !stopping; --n) {
        tick_proc();
        ++ticks_run;
    }
    return due > 0;
}

void set_backstop() { alarm_set(next_due() + BACKSTOP_GRACE); }

// Each wake sets the alarm again, whoever ran the tick it was set for.
void run_backstop() {
    std::unique_lock<std::mutex> lock(clock_mutex);
    while (alarm_wait(lock)) {
        run_due_ticks();
        set_backstop();
    }
}

}  // namespace

bool backend_start_ticks(uint32_t period_ms, void (*tick)()) {
    if (running || !alarm_open()) {
        if (!running) alarm_close();
        return false;
    }
    std::lock_guard<std::mutex> hold(clock_mutex);
    stopping = false;
    ticks_run = 0;
    period = period_ms ? period_ms : 1;
    tick_proc = tick;
    origin = steady::now();
    tick_clock_start(&schedule, 0, period_ms);
    set_backstop();
    backstop = std::thread(run_backstop);
    running = true;
    return true;
}

void backend_stop_ticks() {
    if (!running) return;
    {
        std::lock_guard<std::mutex> hold(clock_mutex);
        stopping = true;
        seconds_run = static_cast<double>(now_us()) / 1e6;
        alarm_stop();
    }
    backstop.join();
    alarm_close();
    running = false;
    if (std::getenv("TAV_CLOCK_CHECK")) {
        std::fprintf(stderr, "clock check: %llu ticks run in %.3f s, %.1f due\n",
                     static_cast<unsigned long long>(ticks_run), seconds_run,
                     seconds_run * 1000.0 / period);
    }
}

// Sleeps until the next tick is due and runs it, unless the clock's thread
// ran it first; once `ready` is nonzero the frame goes on.
void backend_wait_tick(const std::atomic<uint8_t>& ready) {
    if (!running) {
        ready.wait(0);
        return;
    }
    std::unique_lock<std::mutex> lock(clock_mutex);
    for (;;) {
        if (run_due_ticks()) set_backstop();
        if (ready.load() != 0 || stopping) return;
        const steady::time_point due = next_due();
        lock.unlock();
        std::this_thread::sleep_until(due);
        lock.lock();
    }
}
