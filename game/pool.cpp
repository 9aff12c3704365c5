// The object pool and spawning.

#include <cstdlib>

#include "game/objects.h"

game_object object_pool[OBJECT_POOL_SIZE];
uint16_t object_count;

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
    // The bunker's burst draws from rand; a process starts with the
    // generator as srand(1) leaves it, so a reset puts it back there.
    std::srand(1);
}
