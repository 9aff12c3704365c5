// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/common/tick_clock.h"

void tick_clock_start(tick_clock* c, uint64_t now_us, uint32_t period_ms) {
    c->start_us = now_us;
    c->period_us = static_cast<uint64_t>(period_ms ? period_ms : 1) * 1000;
    c->ran = 0;
}

uint32_t tick_clock_take(tick_clock* c, uint64_t now_us) {
    // An earlier reading would wrap the unsigned subtraction below.
    if (now_us < c->start_us) return 0;
    const uint64_t due = (now_us - c->start_us) / c->period_us;
    if (due <= c->ran) return 0;
    if (due - c->ran > TICK_CLOCK_MAX_BEHIND) {
        // Run one tick now and count the next from here.
        c->start_us = now_us - c->period_us;
        // Start now lies one period back, making this tick 1 and the next due at now_us +
        // period_us.
        c->ran = 0;
        ++c->ran;
        return 1;
    }
    const uint32_t n = static_cast<uint32_t>(due - c->ran);
    c->ran = due;
    return n;
}

uint64_t tick_clock_next_us(const tick_clock* c) {
    return c->start_us + (c->ran + 1) * c->period_us;
}
