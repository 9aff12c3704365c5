// SPDX-License-Identifier: GPL-2.0-or-later
// Recorded play's cost. The checkpoint hash that a recording takes every
// 60 passes, spread over those passes, beside the 16 ms frame budget; and
// the whole demo played headless while it is recorded, beside the same run
// unrecorded, in turns.
//
// The recorded demo is judged on the median of each pair's ratio, a pair
// being a recorded run and a plain one next to it (the order swapped every
// pair), timed in CPU time. The recorder's own cost is a few hundredths of
// the run, while on a machine that others share the CPU time of one run of
// the demo moves by a fifth from one second to the next (their work takes
// the caches and the memory, and the cores' other halves); so the medians
// of eight wall-clock runs each once gave 1.29, and the minimums of each
// side, from two different moments, 1.13. A pair's two runs meet the same
// moment.

#include <time.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/app.h"
#include "app/checkpoint.h"
#include "bench/bench.h"
#include "platform/common/recorder.h"
#include "platform/sim/script.h"
#include "platform/sim/sim.h"

namespace {

using namespace bench;

// Runs of the recorded demo and of the plain one, in turns.
constexpr int RECORDED_PAIRS = 16;

const std::vector<script_event>& demo_events() {
    static const std::vector<script_event> events = [] {
        std::ifstream in(demo_input());
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        std::vector<script_event> e;
        std::string error;
        if (!parse_script(text, &e, &error)) {
            std::fprintf(stderr, "bench: demo input: %s\n", error.c_str());
            std::exit(2);
        }
        return e;
    }();
    return events;
}

// The demo's passes, to its last input.
uint32_t demo_frames() {
    const std::vector<script_event>& e = demo_events();
    return e.empty() ? 1 : e.back().pass + 1;
}

// The process's CPU time, in seconds.
double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The demo without sound, recorded into `record` unless it is empty; `hook`
// sees every frame.
void run_demo(uint32_t frames, const std::string& record,
              const std::function<void(uint32_t)>& hook = nullptr) {
    const std::vector<script_event>& events = demo_events();
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(game_dir());
    tav_reset();
    sim_reset();
    sim_fail(sim_op::ds_create, DSERR_NODRIVER);
    for (const script_event& e : events) script_post(e);
    sim_set_frame_limit(frames);
    sim_on_frame(hook);
    if (!record.empty() && !recorder_open(record.c_str())) {
        std::fprintf(stderr, "bench: cannot write %s\n", record.c_str());
        std::exit(2);
    }
    sim_run();
    sim_on_frame(nullptr);
    sim_reset();
    std::filesystem::current_path(before);
}

void hash_per_pass(benchmark::State& state) {
    double per_hash = 0;
    // The hash of a frame well into the demo, with a full picture and pool.
    run_demo(600, "", [&](uint32_t pass) {
        if (pass != 599) return;
        std::vector<double> times;
        for (int i = 0; i < 50; ++i) {
            const auto t0 = clock_type::now();
            benchmark::DoNotOptimize(checkpoint_hash());
            times.push_back(seconds(clock_type::now() - t0));
        }
        per_hash = median(times);
    });
    for (auto _ : state) benchmark::DoNotOptimize(per_hash);
    report(state, per_hash / RECORDER_CHECK_EVERY, 0.016, sense::within_limit, 0.01,
           "the 16 ms frame budget");
}

void recorded_demo(benchmark::State& state) {
    const std::string file =
        (std::filesystem::temp_directory_path() / "tav-bench-recording.txt").string();
    const uint32_t frames = demo_frames();
    // A pair untimed first: the script parsed, the file made, the archive's
    // pages and the caches warm for both.
    run_demo(frames, file);
    run_demo(frames, "");
    std::vector<double> recorded, plain, ratio;
    bool recorded_first = true;
    for (auto _ : state) {
        const double t0 = cpu_seconds();
        run_demo(frames, recorded_first ? file : "");
        const double t1 = cpu_seconds();
        run_demo(frames, recorded_first ? "" : file);
        const double t2 = cpu_seconds();
        (recorded_first ? recorded : plain).push_back(t1 - t0);
        (recorded_first ? plain : recorded).push_back(t2 - t1);
        ratio.push_back(recorded.back() / plain.back());
        recorded_first = !recorded_first;
        state.SetIterationTime(t2 - t0);
    }
    std::filesystem::remove(file);
    state.counters["frames"] = frames;
    report(state, spread_of(recorded), spread_of(plain), sense::within_limit, 1.1,
           "the same run unrecorded, CPU time");
    judge_by_pairs(state, median(ratio));
}

int register_all() {
    benchmark::RegisterBenchmark("checkpoint hash, per pass of a recording", hash_per_pass)
        ->Iterations(1);
    benchmark::RegisterBenchmark("the whole demo headless, recorded, CPU time (median of 16 pairs' ratios)",
                                 recorded_demo)
        ->UseManualTime()
        ->Iterations(RECORDED_PAIRS);
    return 0;
}

const int registered = register_all();

}  // namespace
