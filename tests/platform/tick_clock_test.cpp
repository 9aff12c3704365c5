// SPDX-License-Identifier: GPL-2.0-or-later
// The frame clock's schedule, driven by a fake time source: ticks fall at
// start + n periods however late the clock's thread wakes.

#include <gtest/gtest.h>

#include <vector>

#include "platform/common/tick_clock.h"

namespace {

constexpr uint64_t MS = 1000;

// Wakes the clock at each of `wakes` (microseconds from the start) and
// returns how many ticks ran at each.
std::vector<uint32_t> run_at(const std::vector<uint64_t>& wakes) {
    tick_clock c;
    tick_clock_start(&c, 0, 16);
    std::vector<uint32_t> ran;
    for (uint64_t t : wakes) ran.push_back(tick_clock_take(&c, t));
    return ran;
}

TEST(tick_clock, wakes_that_run_a_little_late_lose_no_tick) {
    // Each wake 1 ms past its tick, as a timer that rounds up would: the
    // old 16-ms-after-the-last schedule drifted a millisecond a tick.
    tick_clock c;
    tick_clock_start(&c, 5 * MS, 16);
    uint64_t ran = 0;
    for (int i = 0; i < 625; ++i) {
        const uint64_t next = tick_clock_next_us(&c);
        EXPECT_EQ(next, 5 * MS + static_cast<uint64_t>(i + 1) * 16 * MS);
        ran += tick_clock_take(&c, next + MS);
    }
    EXPECT_EQ(ran, 625u);  // 10 s of ticks in 10 s
}

TEST(tick_clock, a_late_tick_does_not_shift_the_ones_after_it) {
    struct row {
        const char* what;
        std::vector<uint64_t> wakes;
        std::vector<uint32_t> ran;
    };
    const row rows[] = {
        {"too early", {15 * MS, 15999}, {0, 0}},
        {"on time", {16 * MS, 32 * MS, 48 * MS}, {1, 1, 1}},
        {"one tick late, then on time", {40 * MS, 48 * MS}, {2, 1}},
        {"woken twice for one tick", {17 * MS, 20 * MS, 33 * MS}, {1, 0, 1}},
        {"half a second behind", {500 * MS, 512 * MS}, {31, 1}},
    };
    for (const row& r : rows) EXPECT_EQ(run_at(r.wakes), r.ran) << r.what;
}

TEST(tick_clock, a_long_stall_starts_the_schedule_afresh) {
    tick_clock c;
    tick_clock_start(&c, 0, 16);
    // Ten seconds asleep: one tick now, the next a period later, not a
    // burst of 625.
    EXPECT_EQ(tick_clock_take(&c, 10000 * MS), 1u);
    EXPECT_EQ(tick_clock_next_us(&c), 10016 * MS);
    EXPECT_EQ(tick_clock_take(&c, 10016 * MS), 1u);
}

}  // namespace
