// SPDX-License-Identifier: GPL-2.0-or-later
// The frame clock's schedule, against absolute time.
//
// Tick n is due at start + n periods. A tick that runs late does not move
// the ones after it, so no drift builds up however the system wakes the
// clock's thread; ticks missed by a short delay are run at once, one after
// the other, as a periodic timer catches up. Only after a long stall (the
// process was stopped, the machine slept) does the schedule start afresh
// rather than burst through every tick it missed.
#pragma once

#include <cstdint>

// More ticks than this behind (a second's worth), and the schedule starts
// afresh from now.
constexpr uint32_t TICK_CLOCK_MAX_BEHIND = 62;

struct tick_clock {
    uint64_t start_us;   // when tick 0 would have been due
    uint64_t period_us;
    uint64_t ran;        // ticks run so far; the first one is tick 1
};

// Called by the back-end's clock when it starts: tick 1 falls one period
// after `now_us`.
void tick_clock_start(tick_clock* c, uint64_t now_us, uint32_t period_ms);
// Called by the back-end's clock whenever it wakes: how many ticks to run
// now, counted as run.
uint32_t tick_clock_take(tick_clock* c, uint64_t now_us);
// When the next tick not yet run is due.
uint64_t tick_clock_next_us(const tick_clock* c);
