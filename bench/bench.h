// SPDX-License-Identifier: GPL-2.0-or-later
// What every benchmark here shares: the figures of bench/run's table, timed
// side by side with their peer or limit in the same run, and the built
// content they are measured on.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/hpx.h"
#include "tools/rhf.h"

namespace bench {

using clock_type = std::chrono::steady_clock;

inline double seconds(clock_type::duration d) {
    return std::chrono::duration<double>(d).count();
}

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// How a figure meets its goal.
enum class sense : int {
    faster_than_peer = 1,  // peer time / our time >= goal
    within_limit = -1,     // our time / limit <= goal
};

// The minimum and the median of a figure's repetitions: the minimum is what
// the code costs when nothing else on the machine gets in its way, the
// median what it costs on a busy one.
struct spread {
    double min = 0;
    double median = 0;
};

inline spread spread_of(const std::vector<double>& v) {
    if (v.empty()) return {};
    return spread{*std::min_element(v.begin(), v.end()), bench::median(v)};
}

// Records one figure for the table: our time and the peer's (or the
// limit's), per call, in seconds, the minimum and the median of the
// repetitions. bench/run reads these counters; a run's figure is the ratio
// of the medians (or the one judge_by_pairs gives), and a goal is met when
// it holds in every run.
inline void report(benchmark::State& state, spread ours, spread peer, sense s, double goal,
                   const std::string& peer_name) {
    state.counters["ours"] = ours.median;
    state.counters["peer"] = peer.median;
    state.counters["ours_min"] = ours.min;
    state.counters["peer_min"] = peer.min;
    state.counters["goal"] = goal;
    state.counters["sense"] = static_cast<int>(s);
    state.SetLabel(peer_name);
}

// Judges the figure on `ratio` instead, the median of the ratios of pairs
// of runs timed next to each other: for a figure of few long runs, where
// the machine's load moves each run's time more than the code does, and
// the two runs of a pair meet the same load.
inline void judge_by_pairs(benchmark::State& state, double ratio) {
    state.counters["pair_ratio"] = ratio;
}

// A figure of one measurement, or against a fixed limit.
inline void report(benchmark::State& state, double ours, double peer, sense s, double goal,
                   const std::string& peer_name) {
    report(state, spread{ours, ours}, spread{peer, peer}, s, goal, peer_name);
}

// Times `ours` and `peer` in turns, `reps` calls each a turn, the order
// swapped every turn so that neither always runs on a warmer cache; gives
// the minimum and the median time per call of each.
template <class A, class B>
void paired(benchmark::State& state, uint32_t reps, A&& ours, B&& peer, spread* ours_time,
            spread* peer_time) {
    std::vector<double> a, b;
    bool ours_first = true;
    for (auto _ : state) {
        const auto t0 = clock_type::now();
        for (uint32_t i = 0; i < reps; ++i) ours_first ? ours() : peer();
        const auto t1 = clock_type::now();
        for (uint32_t i = 0; i < reps; ++i) ours_first ? peer() : ours();
        const auto t2 = clock_type::now();
        const double first = seconds(t1 - t0) / reps;
        const double second = seconds(t2 - t1) / reps;
        a.push_back(ours_first ? first : second);
        b.push_back(ours_first ? second : first);
        ours_first = !ours_first;
        state.SetIterationTime(seconds(t2 - t0));
    }
    *ours_time = spread_of(a);
    *peer_time = spread_of(b);
}

// The archive the build packed, loaded once; the process stops with a
// message when it is missing.
const tool::rhf_archive& archive();
// An entry's bytes (the process stops when the archive lacks it).
const uint8_t* entry(const std::string& name);
// An image of the archive, decoded by the tools' own decoder.
tool::image8 decoded(const std::string& name);

// Where the game's folder lies: nur.rhf and the demo input.
std::string game_dir();
std::string demo_input();

}  // namespace bench
