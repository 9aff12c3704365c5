// SPDX-License-Identifier: GPL-2.0-or-later
// The object pool and spawning.

#include <cstdlib>

#include "game/objects.h"

game_object object_pool[OBJECT_POOL_SIZE];
uint16_t object_count;

void objects_clear() { object_count = 0; }

// Live records stay packed at the front in spawn order; a new one goes
// behind them, so a record spawned during the update is visited in it too.
game_object* object_spawn(uint16_t type) {
    if (object_count >= OBJECT_POOL_SIZE) return nullptr;
    game_object* obj = &object_pool[object_count++];
    *obj = object_templates[type <= SPAWN_LOGO ? type : uint16_t{SPAWN_EMPTY}];
    if (type == SPAWN_BUNKER) {
        obj->death_spawn = SPAWN_BONUS;  // the bonus it leaves behind
        obj->draw_mode = DRAW_SPRITE;
        obj->sprite = hpx_find("BUNK00.HPX");
    }
    return obj;
}

void objects_reset() {
    for (game_object& obj : object_pool) obj = game_object{};
    object_count = 0;
    current_object = nullptr;
    gun_level = 0;
    next_shot_tick = 0;
    templates_reset();
    object_srand(1);
}

// The bunker's burst only needs values 0..32767 in a fixed sequence from
// start-up. A generator of our own (the linear congruential one that the C
// standard gives as its example) makes that sequence the same with every C
// library, so the game bursts alike on every back-end.
namespace {
uint32_t rand_next = 1;
}  // namespace

int32_t object_rand() {
    rand_next = rand_next * 1103515245u + 12345u;
    return static_cast<int32_t>((rand_next >> 16) & 0x7FFF);
}

void object_srand(uint32_t seed) { rand_next = seed; }
uint32_t object_rand_state() { return rand_next; }
