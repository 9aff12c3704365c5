// The 16 ms frame clock. Its callback runs on the timer thread; everything
// else here runs on the main thread.
#pragma once

#include <atomic>
#include <cstdint>

// Ticks since start-up set it to 0; written only by timer_tick.
extern std::atomic<uint32_t> frame_tick;
// Ticks since the frame loop last cleared it; wraps from 255 to 0.
extern std::atomic<uint8_t> tick_ready;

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
