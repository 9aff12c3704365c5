// SPDX-License-Identifier: GPL-2.0-or-later
// Whole frames of the demo on the simulated platform, each beside the
// memory-copy limit of the same frame, timed in the same run; map_draw
// beside the copy of the same tile rows; objects_update on the demo's
// busiest frame beside the copy of the sprites it draws; start-up to the
// first frame beside its 20 ms budget.
//
// The game runs its real start-up and frame loop here with the demo
// script's input, without sound (the device is made to fail) except for the
// start-up, which sets up the mixer and the song and renders the first
// block as the game does. Everything is measured from the frame hook, which
// runs after each presentation.

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/app.h"
#include "bench/bench.h"
#include "bench/frame_limit.h"
#include "game/objects.h"
#include "platform/sim/script.h"
#include "platform/sim/sim.h"
#include "res/map.h"
#include "res/rhf.h"
#include "video/display.h"

namespace {

using namespace bench;

// What one run of the demo gave.
struct demo_run {
    std::vector<double> frame, frame_limit;     // per frame, seconds
    std::vector<double> map, map_limit;         // per frame, seconds
    std::vector<game_object> busiest;           // the pool at its fullest
    std::vector<int64_t> sprite_at;             // its sprites, from rhf_data
    uint32_t next_shot = 0;
    uint32_t frames = 0;
};

// Runs the game in the game folder, with sound only when `sound` and the
// demo's input when `script`; `hook` sees every frame.
int32_t run_game(uint32_t frames, bool script, bool sound,
                 const std::function<void(uint32_t)>& hook) {
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(game_dir());
    tav_reset();
    sim_reset();
    if (!sound) sim_fail(sim_op::ds_create, DSERR_NODRIVER);
    if (script) {
        std::ifstream in(demo_input());
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        std::vector<script_event> events;
        std::string error;
        if (!parse_script(text, &events, &error)) {
            std::fprintf(stderr, "bench: demo input: %s\n", error.c_str());
            std::exit(2);
        }
        for (const script_event& e : events) script_post(e);
    }
    sim_set_frame_limit(frames);
    sim_on_frame(hook);
    const int32_t code = sim_run();
    sim_on_frame(nullptr);
    std::filesystem::current_path(before);
    return code;
}

const demo_run& demo() {
    static demo_run* run = [] {
        auto* r = new demo_run;
        frame_limit limit;
        auto last = clock_type::now();
        bool first = true;
        run_game(7800, true, false, [&](uint32_t) {
            const auto start = clock_type::now();
            if (!first) {
                r->frame.push_back(seconds(start - last));
                // The limit of the frame just shown: the same rows copied.
                const auto t0 = clock_type::now();
                limit.whole_frame();
                r->frame_limit.push_back(seconds(clock_type::now() - t0));
                // map_draw again (the next frame draws over it anyway)
                // beside the copy of its tile rows, in turns.
                const bool map_first = r->map.size() % 2 == 0;
                const auto m0 = clock_type::now();
                map_first ? map_draw() : limit.background();
                const auto m1 = clock_type::now();
                map_first ? limit.background() : map_draw();
                const auto m2 = clock_type::now();
                r->map.push_back(seconds(map_first ? m1 - m0 : m2 - m1));
                r->map_limit.push_back(seconds(map_first ? m2 - m1 : m1 - m0));
                if (object_count > r->busiest.size()) {
                    // The archive goes with this run: sprites are kept as
                    // offsets into its data.
                    r->busiest.assign(object_pool, object_pool + object_count);
                    r->sprite_at.clear();
                    for (const game_object& o : r->busiest) {
                        r->sprite_at.push_back(o.sprite ? o.sprite - rhf_data : -1);
                    }
                    r->next_shot = next_shot_tick;
                }
            }
            first = false;
            ++r->frames;
            last = clock_type::now();
        });
        return r;
    }();
    return *run;
}

void whole_frame(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(demo().frames);
    const demo_run& r = demo();
    report(state, spread_of(r.frame), spread_of(r.frame_limit), sense::within_limit, 1.2,
           "copy of the same frame's rows");
}

void background(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(demo().frames);
    const demo_run& r = demo();
    report(state, spread_of(r.map), spread_of(r.map_limit), sense::within_limit, 1.2,
           "copy of the same tile rows");
}

// The demo's fullest pool, updated again and again from the same start.
void busiest_objects(benchmark::State& state) {
    const demo_run& r = demo();
    // A game to update in: started, one frame shown, then the pool swapped.
    std::vector<game_object> pool = r.busiest;
    spread ours, limit_time;
    run_game(1, false, false, [&](uint32_t) {
        frame_limit limit;
        auto restore = [&] {
            std::memcpy(object_pool, pool.data(), pool.size() * sizeof(game_object));
            object_count = static_cast<uint16_t>(pool.size());
            next_shot_tick = r.next_shot;
        };
        for (size_t i = 0; i < pool.size(); ++i) {
            pool[i].sprite = r.sprite_at[i] < 0 ? nullptr : rhf_data + r.sprite_at[i];
        }
        restore();
        auto update = [&] {
            restore();
            objects_update();
        };
        auto copy = [&] {
            restore();
            limit.objects();
        };
        paired(state, 16, update, copy, &ours, &limit_time);
    });
    state.counters["objects"] = static_cast<double>(pool.size());
    // No goal of its own: it is a part of the whole frame.
    report(state, ours, limit_time, sense::within_limit, 0,
           "restoring the pool + copy of the drawn sprites' rows");
}

void startup(benchmark::State& state) {
    std::vector<double> times;
    for (auto _ : state) {
        const auto t0 = clock_type::now();
        double t = 0;
        run_game(1, false, true, [&](uint32_t) { t = seconds(clock_type::now() - t0); });
        times.push_back(t);
    }
    report(state, spread_of(times), spread{0.020, 0.020}, sense::within_limit, 1.0, "budget");
}

int register_all() {
    benchmark::RegisterBenchmark("whole sim frame of the demo (median of 7800)", whole_frame)
        ->Iterations(1);
    benchmark::RegisterBenchmark("map_draw, frames of the demo (median)", background)
        ->Iterations(1);
    benchmark::RegisterBenchmark("objects_update, the demo's fullest frame", busiest_objects)
        ->UseManualTime()
        ->MinTime(0.1);
    benchmark::RegisterBenchmark("start-up to the first frame, headless", startup)
        ->Iterations(20);
    return 0;
}

const int registered = register_all();

}  // namespace
