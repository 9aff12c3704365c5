// Game objects: the pool, the templates, spawning, the update and the
// behaviours.
#pragma once

#include <cstdint>

#include "video/sprite.h"

using object_callback = void (*)();

struct game_object {
    uint16_t layer;
    object_callback callback;
    uint16_t countdown;
    int16_t hp;
    uint8_t type;
    uint8_t hit_mask;
    uint8_t hit_class;   // 255: marked for removal
    uint8_t death_spawn;
    int16_t x;
    int16_t y;
    int16_t w;
    int16_t h;
    int8_t vx;
    int8_t vy;
    uint8_t move_mode;
    uint8_t draw_mode;
    int8_t frame;
    const hpx_sprite* sprite;
    const hpx_sprite* const* frames;  // ends with a null entry
};
using object_template = game_object;

constexpr uint16_t OBJECT_POOL_SIZE = 1024;
constexpr uint8_t HIT_REMOVE = 255;

extern game_object object_pool[OBJECT_POOL_SIZE];
extern uint16_t object_count;
extern game_object* current_object;
extern uint16_t gun_level;
extern uint32_t next_shot_tick;

// Called by WinMain once the archive is loaded.
void sprites_init();
// A copy of the type's template appended to the pool, or null when full.
game_object* object_spawn(uint16_t type);
// Called by the frame loop once a frame, after map_draw.
void objects_update();

void object_hit(game_object* obj);
void object_destroy(game_object* obj);
void object_remove();
void flash_end();
void logo_leave();
void player_control();

void objects_reset();
