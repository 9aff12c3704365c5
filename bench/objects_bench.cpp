// objects_update on full and busy pools: the pair tests of the collision
// visit, the compaction and the drawing.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "app/app.h"
#include "game/objects.h"
#include "res/scroll.h"
#include "video/display.h"
#include "video/sprite.h"
#include "tests/support/rle_image.h"

namespace {

struct bench_world {
    std::vector<uint8_t> screen;
    std::vector<uint8_t> ship, shot, enemy, xp;
    std::vector<game_object> saved;
    uint16_t saved_count = 0;

    bench_world() {
        tav_reset();
        screen.assign(V_SCREEN_SIZE, 0);
        v_screen_attach(screen.data());
        scroll_layers[0].speed = 2;
        ship = fill_image(48, 48, 40);
        shot = fill_image(3, 12, 41);
        enemy = fill_image(42, 76, 42);
        xp = fill_image(16, 16, 47);
        object_templates[SPAWN_SHIP].sprite = ship.data();
        object_templates[SPAWN_SHOT].sprite = shot.data();
        object_templates[SPAWN_ENEMY3].sprite = enemy.data();
        object_templates[SPAWN_EXPLOSION].sprite = xp.data();
        for (int i = 0; i < 16; ++i) xp_frames[i] = xp.data();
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

game_object* put(uint16_t type, int32_t x, int32_t y) {
    game_object* o = object_spawn(type);
    o->x = static_cast<int16_t>(x);
    o->y = static_cast<int16_t>(y);
    o->vx = o->vy = 0;
    return o;
}

// A full pool whose records all test each other's class but never meet:
// every pair test of the collision visit runs, and nothing is drawn or
// removed.
void full_pool_no_hits(benchmark::State& state) {
    bench_world w;
    for (int i = 0; i < 1024; ++i) {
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
    for (auto _ : state) {
        w.restore();
        objects_update();
        benchmark::DoNotOptimize(object_count);
    }
    state.SetItemsProcessed(state.iterations() * 1024 * 1023 / 2);
}
BENCHMARK(full_pool_no_hits);

// A busy frame of play: the ship, 40 enemies, 120 shots in flight, 64
// explosions, with their images drawn.
void busy_frame(benchmark::State& state) {
    bench_world w;
    put(SPAWN_SHIP, 300, 500)->callback = nullptr;
    for (int i = 0; i < 40; ++i) put(SPAWN_ENEMY3, (i % 10) * 60, (i / 10) * 90);
    for (int i = 0; i < 120; ++i) put(SPAWN_SHOT, 5 + (i % 20) * 31, 380 + (i / 20) * 30);
    for (int i = 0; i < 64; ++i) put(SPAWN_EXPLOSION, (i * 37) % 620, (i * 53) % 580);
    w.save();
    for (auto _ : state) {
        w.restore();
        objects_update();
        benchmark::DoNotOptimize(object_count);
    }
}
BENCHMARK(busy_frame);

// Every other record of a full pool goes in the same frame.
void compaction_of_half_the_pool(benchmark::State& state) {
    bench_world w;
    for (int i = 0; i < 1024; ++i) {
        game_object* o = object_spawn(SPAWN_EMPTY);
        o->callback = i % 2 ? object_remove : nullptr;
        o->move_mode = 1;
    }
    w.save();
    for (auto _ : state) {
        w.restore();
        objects_update();
        benchmark::DoNotOptimize(object_count);
    }
}
BENCHMARK(compaction_of_half_the_pool);

}  // namespace

BENCHMARK_MAIN();
