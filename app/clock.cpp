// SPDX-License-Identifier: GPL-2.0-or-later
// The frame clock: a periodic 16 ms timer whose ticks release frames.

#include "app/clock.h"

#include "app/app.h"
#include "platform/platform.h"
#include "sound/device.h"

namespace {
uint32_t timer_id;
constexpr uint32_t PERIOD_MS = 16;
constexpr uint32_t RESOLUTION_MS = 32;  // twice the period, in both calls
}  // namespace

bool timer_start() {
    plat_time_begin_period(RESOLUTION_MS);
    timer_id = plat_time_set_event(PERIOD_MS, RESOLUTION_MS, timer_tick, 0);
    return timer_id != 0;
}

void timer_stop() {
    plat_time_kill_event(timer_id);
    plat_time_end_period(RESOLUTION_MS);
    timer_id = 0;
}

void timer_tick(uint32_t, uint32_t, uintptr_t, uintptr_t, uintptr_t) {
    frame_tick.fetch_add(1);
    tick_ready.fetch_add(1);
    tick_ready.notify_all();
    if (sound_off) return;
    snd_pump();
}

// One nonzero test releases one frame, however many ticks were counted; a
// count that wrapped to exactly 0 waits for the next tick. The wait sleeps
// on the counter instead of spinning on it.
void clock_wait() {
    while (tick_ready.exchange(0) == 0) plat_wait_tick(tick_ready);
}

void clock_reset() {
    timer_id = 0;
}
