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

// Spawn types, as object_spawn takes them and the level's waves give them.
enum spawn_type : uint16_t {
    SPAWN_EMPTY = 0,
    SPAWN_SHIP = 1,
    SPAWN_SHOT = 2,
    SPAWN_ENEMY3 = 3,
    SPAWN_ENEMY4 = 4,
    SPAWN_EXPLOSION = 5,
    SPAWN_BUNKER = 6,
    SPAWN_BONUS = 7,
    SPAWN_LOGO = 8,
};

// The `type` field, which object_hit and object_destroy switch on. The
// explosion, the logo and the impact carry 0.
enum object_type : uint8_t {
    TYPE_NONE = 0,
    TYPE_SHIP = 1,
    TYPE_SHOT = 2,
    TYPE_ENEMY3 = 3,
    TYPE_ENEMY4 = 4,
    TYPE_BUNKER = 6,
    TYPE_BONUS = 7,
};

// One template per spawn type 1 to 8, the empty one in slot 0 (every other
// spawn type gets it) and the impact, which no spawn type reaches.
constexpr uint16_t TEMPLATE_COUNT = 10;
constexpr uint16_t TEMPLATE_IMPACT = 9;
extern object_template object_templates[TEMPLATE_COUNT];

// Animation frame lists, filled by sprites_init; each ends with a null
// entry, and a sprite missing from the archive ends its list there.
extern const hpx_sprite* xp_frames[17];
extern const hpx_sprite* enmy2_frames[3];
extern const hpx_sprite* enmy3_frames[3];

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

// Called by objects_update for a record whose hp a collision has just
// lowered: object_hit while it still has 1 or more, else object_destroy,
// which rewrites it in place (explosion, impact or empty record).
void object_hit(game_object* obj);
void object_destroy(game_object* obj);
// Callbacks, run by objects_update on current_object when its countdown is
// out: mark for removal; end an enemy's hit flash; send the title logo up;
// steer the player ship and fire its gun.
void object_remove();
void flash_end();
void logo_leave();
void player_control();

// Puts the pool, the templates' sprites, the frame lists, the gun and the
// random generator back to their start-up state.
void objects_reset();
// The templates' part of objects_reset.
void templates_reset();
