// SPDX-License-Identifier: GPL-2.0-or-later
// objects_update at its worst, beside the 16 ms frame budget: a full pool
// whose every record tests every later one (the half-million pair tests),
// and a full pool of which every other record goes in one compaction.

#include <cstring>
#include <vector>

#include "app/app.h"
#include "bench/bench.h"
#include "game/objects.h"
#include "res/scroll.h"
#include "tests/support/images.h"
#include "video/display.h"
#include "video/sprite.h"

namespace {

using namespace bench;

constexpr double FRAME_BUDGET = 0.016;

struct bench_world {
    std::vector<uint8_t> screen;
    std::vector<game_object> saved;
    uint16_t saved_count = 0;

    bench_world() {
        tav_reset();
        screen.assign(V_SCREEN_SIZE, 0);
        v_screen_attach(screen.data());
        scroll_layers[0].speed = 2;
    }
    ~bench_world() { tav_reset(); }
    void save() {
        saved.assign(object_pool, object_pool + object_count);
        saved_count = object_count;
    }
    void restore() {
        std::memcpy(object_pool, saved.data(), saved_count * sizeof(game_object));
        object_count = saved_count;
    }
};

// Times objects_update from the saved pool, the restore included.
spread time_update(benchmark::State& state, bench_world& w) {
    std::vector<double> times;
    for (auto _ : state) {
        const auto t0 = clock_type::now();
        w.restore();
        objects_update();
        const double t = seconds(clock_type::now() - t0);
        times.push_back(t);
        state.SetIterationTime(t);
    }
    return spread_of(times);
}

// Every record's mask meets every later record's class, and none of them
// meet on the screen: every pair test runs, nothing is hit or drawn.
void all_pairs(benchmark::State& state) {
    bench_world w;
    for (int i = 0; i < OBJECT_POOL_SIZE; ++i) {
        game_object* o = object_spawn(SPAWN_EMPTY);
        o->callback = nullptr;
        o->move_mode = 1;
        o->hit_mask = 1;
        o->hit_class = 1;
        o->hp = 1;
        o->x = static_cast<int16_t>(i * 40);  // far apart, most off the picture
        o->w = o->h = 10;
    }
    w.save();
    report(state, time_update(state, w), spread{FRAME_BUDGET, FRAME_BUDGET}, sense::within_limit, 1.0, "frame budget");
}

// Every other record of a full pool removes itself in the same frame.
void half_removed(benchmark::State& state) {
    bench_world w;
    std::vector<uint8_t> image = solid_image(16, 16, 47);
    for (int i = 0; i < OBJECT_POOL_SIZE; ++i) {
        game_object* o = object_spawn(SPAWN_EMPTY);
        o->callback = i % 2 ? object_remove : nullptr;
        o->move_mode = 1;
        o->draw_mode = 1;
        o->sprite = image.data();
        o->x = static_cast<int16_t>(i * 7 % 640);
        o->y = static_cast<int16_t>(i * 13 % 600);
    }
    w.save();
    report(state, time_update(state, w), spread{FRAME_BUDGET, FRAME_BUDGET}, sense::within_limit, 1.0, "frame budget");
}

int register_all() {
    benchmark::RegisterBenchmark("objects_update, worst: 1024 records, every pair tested",
                                 all_pairs)
        ->UseManualTime()
        ->MinTime(0.2);
    benchmark::RegisterBenchmark("objects_update, 1024 records, 512 removed and 512 drawn",
                                 half_removed)
        ->UseManualTime()
        ->MinTime(0.2);
    return 0;
}

const int registered = register_all();

}  // namespace
