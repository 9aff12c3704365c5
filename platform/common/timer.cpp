// SPDX-License-Identifier: GPL-2.0-or-later
// The multimedia timer over the back-end's clock.
//
// The resolution requests have nothing to ask of the back-ends: their
// clocks keep to the schedule of platform/common/tick_clock.h whatever
// resolution the system timer has.

#include "platform/common/backend.h"
#include "platform/common/checked.h"
#include "platform/common/recorder.h"
#include "platform/common/replay.h"
#include "platform/common/services.h"
#include "platform/platform.h"

namespace {

constexpr uint32_t TIMER_ID = 1;
plat_timer_proc timer_proc;
uintptr_t timer_user;
bool running;

// Through the recorder's gate: while a recording runs, no tick lands in
// the part of a pass between its end and the wait for the clock.
void tick() {
    if (replay_active()) {
        replay_clock_tick();
        return;
    }
    recorder_run_tick(timer_proc, TIMER_ID, timer_user);
}

}  // namespace

int32_t plat_time_begin_period(uint32_t) { return PLAT_OK; }
int32_t plat_time_end_period(uint32_t) { return PLAT_OK; }

uint32_t common::plat_time_set_event(uint32_t delay_ms, uint32_t, plat_timer_proc proc,
                             uintptr_t user) {
    if (running || !proc) return 0;
    timer_proc = proc;
    timer_user = user;
    running = backend_start_ticks(delay_ms, tick);
    return running ? TIMER_ID : 0;
}

int32_t plat_time_kill_event(uint32_t) {
    timer_services_stop();
    return PLAT_OK;
}

// The first step of shutdown, and the end of the process: the recording
// is done, and a tick held at the gate must get through to let the clock
// stop.
void timer_services_stop() {
    if (!running) return;
    recorder_gate_open();
    recorder_flush();
    backend_stop_ticks();
    running = false;
}

void timer_services_reset() {
    timer_proc = nullptr;
    timer_user = 0;
    running = false;
}

void timer_run_game_tick() { timer_proc(TIMER_ID, 0, timer_user, 0, 0); }

void plat_wait_tick(const std::atomic<uint8_t>& ready) {
    if (replay_active()) {
        replay_wait_tick(ready);
        return;
    }
    recorder_gate_open();
    backend_wait_tick(ready);
}
