// SPDX-License-Identifier: GPL-2.0-or-later
// The 16 ms frame clock. Its callback runs on the timer thread; everything
// else here runs on the main thread.
#pragma once

#include <atomic>
#include <cstdint>

// frame_tick and tick_ready, the clock's counters, are shared state.
#include "core/state.h"

// Called by WinMain before the frame loop. False when no timer could be had.
bool timer_start();
// Called at shutdown. No tick runs after it returns.
void timer_stop();
// The timer's callback, every 16 ms on the timer thread.
void timer_tick(uint32_t id, uint32_t msg, uintptr_t user, uintptr_t r1,
                uintptr_t r2);
// Frame loop step: returns once the clock has ticked, and clears tick_ready.
void clock_wait();

void clock_reset();
