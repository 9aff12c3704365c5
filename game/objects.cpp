/*
 * Defines the object state with behaviours that do nothing, so only objects_reset changes it here;
 * spawning gives null, as a full pool would.
 */
#include "game/objects.h"

game_object object_pool[OBJECT_POOL_SIZE];
uint16_t object_count;
game_object* current_object;
uint16_t gun_level;
uint32_t next_shot_tick;

void sprites_init() {}
game_object* object_spawn(uint16_t) { return nullptr; }
void objects_update() {}
void object_hit(game_object*) {}
void object_destroy(game_object*) {}
void object_remove() {}
void flash_end() {}
void logo_leave() {}
void player_control() {}
// Records in object_pool keep their contents; the zero count alone makes the pool empty.
void objects_reset() { object_count = 0; current_object = nullptr; gun_level = 0; next_shot_tick = 0; }
