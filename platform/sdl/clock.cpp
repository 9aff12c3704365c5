// SPDX-License-Identifier: GPL-2.0-or-later
// The SDL back-end's clock: a thread of its own that runs the game's tick
// on the schedule of platform/common/tick_clock.h, sleeping until each
// tick is due.
//
// With TAV_CLOCK_CHECK set, the clock says when it stops how many ticks it
// ran against how many were due since it started (bench/tick_rate).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/common/backend.h"
#include "platform/common/tick_clock.h"

namespace {

using steady = std::chrono::steady_clock;

std::thread clock_thread;
std::mutex clock_mutex;
std::condition_variable clock_wake;
bool stopping;
uint64_t ticks_run;
double seconds_run;
uint32_t period;  // ms

uint64_t now_us(steady::time_point origin) {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(steady::now() - origin).count());
}

void run(uint32_t period_ms, void (*tick)()) {
    const steady::time_point origin = steady::now();
    tick_clock clock;
    tick_clock_start(&clock, now_us(origin), period_ms);
    std::unique_lock<std::mutex> lock(clock_mutex);
    while (!stopping) {
        const auto next = origin + std::chrono::microseconds(tick_clock_next_us(&clock));
        if (clock_wake.wait_until(lock, next, [] { return stopping; })) break;
        for (uint32_t n = tick_clock_take(&clock, now_us(origin)); n > 0 && !stopping; --n) {
            // The tick runs without the lock, so that stopping never waits
            // for more than the tick under way.
            lock.unlock();
            tick();
            lock.lock();
            ++ticks_run;
        }
    }
    seconds_run = static_cast<double>(now_us(origin)) / 1e6;
}

}  // namespace

bool backend_start_ticks(uint32_t period_ms, void (*tick)()) {
    if (clock_thread.joinable()) return false;
    stopping = false;
    ticks_run = 0;
    period = period_ms ? period_ms : 1;
    clock_thread = std::thread(run, period_ms, tick);
    return true;
}

void backend_stop_ticks() {
    if (!clock_thread.joinable()) return;
    {
        std::lock_guard<std::mutex> hold(clock_mutex);
        stopping = true;
    }
    clock_wake.notify_all();
    clock_thread.join();
    if (std::getenv("TAV_CLOCK_CHECK")) {
        std::fprintf(stderr, "clock check: %llu ticks run in %.3f s, %.1f due\n",
                     static_cast<unsigned long long>(ticks_run), seconds_run,
                     seconds_run * 1000.0 / period);
    }
}

// The tick notifies the counter, so the wait sleeps on it.
void backend_wait_tick(const std::atomic<uint8_t>& ready) { ready.wait(0); }
