// SPDX-License-Identifier: GPL-2.0-or-later
// What the simulation's pieces share: the machine it stands for (sim.cpp,
// the back-end under platform/common/) and the fault layer in front of
// common's calls (faults.cpp).
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/common/backend.h"
#include "platform/sim/sim.h"

using sim_file_bytes = std::shared_ptr<const std::vector<uint8_t>>;

// What ends the process on the simulated machine: sim_run catches it.
struct sim_exit {
    int32_t code;
};

struct sim_fault {
    int32_t result;
    uint32_t times;
};

// 1 ms of 44100 Hz samples, in tenths of a sample: the play cursor moves on
// by this much per millisecond of the clock's period.
constexpr uint64_t SIM_TENTH_SAMPLES_PER_MS = 441;

struct sim_state {
    // The fault layer's.
    std::array<sim_fault, static_cast<size_t>(sim_op::count)> faults{};
    std::vector<sim_op> calls;
    std::vector<sim_box> boxes;
    std::vector<plat_msg> default_calls;
    std::vector<std::pair<void*, uint32_t>> allocations;  // with their sizes
    std::map<std::string, sim_file_bytes> files;
    uint32_t fail_alloc_size = 0;
    uint32_t alloc_limit = 0;
    bool keep_records = true;
    bool window_shown = false;
    uint32_t frame_limit = 0;
    bool limit_displaced = false;
    std::multimap<uint32_t, plat_msg> script;
    std::multimap<uint32_t, backend_event> keys;
    bool paced = false;
    std::map<uint32_t, uint32_t> paces;  // pass -> ticks, where not 1
    uint32_t ticks_at_pass_end = 0;
    bool stop_at_desync = true;
    std::vector<uint8_t> audio;
    uint32_t audio_written = 0;  // counted even where the blocks are not kept
    std::vector<sim_sfx> sfx;

    // The machine's.
    bool echo = false;
    bool cursor_visible = true;
    std::deque<backend_event> events;  // the script's key presses, for the pass
    int32_t pitch = 1024;
    std::array<uint8_t, 1024> palette{};  // sim_palette's copy
    uint32_t frames_shown = 0;
    std::function<void(uint32_t)> frame_hook;
    std::function<void(const uint8_t*, uint32_t)> audio_hook;  // sim_on_audio's
    uint8_t* ring = nullptr;
    uint32_t ring_bytes = 0;
    bool playing = false;
    uint64_t cursor_tenths = 0;
    void (*tick)() = nullptr;
    uint32_t period_ms = 0;
    uint32_t ticks_per_wait = 1;
    uint32_t ticks = 0;
};

extern sim_state* sim_st;

// One tick of the simulated clock: the play cursor moves on by the period's
// samples, then the timer's callback runs (through common's timer).
void sim_tick();
// A buffer of an earlier run of exactly `size` bytes, or null.
void* sim_take_spare(uint32_t size);
