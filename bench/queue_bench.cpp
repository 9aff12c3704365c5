// SPDX-License-Identifier: GPL-2.0-or-later
// The message queue's merge of a mouse move: with many messages waiting
// ahead of the move, beside the same merge in a queue that holds the move
// alone. A merge that searched the queue would grow with what waits.

#include <vector>

#include "bench/bench.h"
#include "platform/common/queue.h"
#include "platform/sim/sim.h"

namespace {

using namespace bench;

constexpr uint32_t WAITING = 10000;
constexpr uint32_t MOVES = 1000;

// The time of MOVES moves merged into a queue where `waiting` messages wait
// ahead of the move.
double merges(uint32_t waiting, uint32_t* x) {
    queue_clear();
    for (uint32_t i = 0; i < waiting; ++i) queue_post(sim_message(WM_LBUTTONDOWN));
    queue_post(sim_mouse_move(1, 1));
    const auto t0 = clock_type::now();
    for (uint32_t i = 0; i < MOVES; ++i) queue_post(sim_mouse_move(++*x & 511, 7));
    return seconds(clock_type::now() - t0) / MOVES;
}

void move_merge(benchmark::State& state) {
    std::vector<double> crowded, alone;
    uint32_t x = 0;
    for (auto _ : state) {
        crowded.push_back(merges(WAITING, &x));
        alone.push_back(merges(0, &x));
        state.SetIterationTime(crowded.back() + alone.back());
    }
    queue_clear();
    report(state, spread_of(crowded), spread_of(alone), sense::within_limit, 2.0,
           "the same merge with no message waiting");
}

int register_all() {
    benchmark::RegisterBenchmark("a mouse move merged behind 10,000 waiting messages",
                                 move_merge)
        ->UseManualTime()
        ->Iterations(20);
    return 0;
}

const int registered = register_all();

}  // namespace
