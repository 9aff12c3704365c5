// SPDX-License-Identifier: GPL-2.0-or-later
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
    uint8_t type;        // object_type
    uint8_t hit_mask;    // hit_bits
    uint8_t hit_class;   // hit_bits; HIT_REMOVE: marked for removal
    uint8_t death_spawn;
    int16_t x;
    int16_t y;
    int16_t w;
    int16_t h;
    int8_t vx;
    int8_t vy;
    uint8_t move_mode;   // object_move
    uint8_t draw_mode;   // object_draw
    int8_t frame;
    const hpx_sprite* sprite;
    const hpx_sprite* const* frames;  // ends with a null entry
};
using object_template = game_object;

constexpr uint16_t OBJECT_POOL_SIZE = 1024;

// Spawn types, as object_spawn takes them and the level's waves give them
// (the level text names them ship, shot, dart, saucer, explosion, bunker,
// bonus and logo). Every other number spawns the empty record.
enum spawn_type : uint16_t {
    SPAWN_EMPTY = 0,
    SPAWN_SHIP = 1,       // the player ship, at start-up
    SPAWN_SHOT = 2,
    SPAWN_DART = 3,       // enemy type 3: "ENMY2.HPX", 2 hp, straight down
    SPAWN_SAUCER = 4,     // enemy type 4: "ENMY3.HPX", 1 hp, down and right
    SPAWN_EXPLOSION = 5,
    SPAWN_BUNKER = 6,
    SPAWN_BONUS = 7,
    SPAWN_LOGO = 8,       // the title logo, at start-up
};

// The `type` field, which object_hit and object_destroy switch on. The
// explosion, the logo and the impact carry 0.
enum object_type : uint8_t {
    TYPE_NONE = 0,
    TYPE_SHIP = 1,
    TYPE_SHOT = 2,
    TYPE_DART = 3,
    TYPE_SAUCER = 4,
    TYPE_BUNKER = 6,
    TYPE_BONUS = 7,
};

// The `move_mode` field: how objects_update moves a record each frame.
enum object_move : uint8_t {
    MOVE_VELOCITY = 0,  // 0: x += vx, y += vy
    MOVE_STILL = 1,     // 1, or any value but 0 and 2: not moved
    MOVE_SCROLL = 2,    // 2: down by scroll layer 0's speed, even while it waits
};

// The `draw_mode` field: whether objects_update draws a record.
enum object_draw : uint8_t {
    DRAW_NONE = 0,      // 0, or any value but 1 and 2: not drawn
    DRAW_SPRITE = 1,    // 1: `sprite`
    DRAW_ANIMATED = 2,  // 2: `sprite`, then the next entry of `frames`
};

// Collision class bits. `hit_class` holds the bits of the objects that may
// hit this one (0: none, it takes no part), `hit_mask` the bit of the
// object itself; a pair collides when the earlier record's mask meets the
// later one's class. Every pair that
// collides is given both ways, so pool order does not decide it.
enum hit_bits : uint8_t {
    HIT_BY_SHIP = 1,     // bit 0: enemies and the bonus
    HIT_BY_SHOT = 2,     // bit 1: enemies and the bunker
    HIT_BY_ENEMY = 4,    // bit 2: the ship and shots
    HIT_BY_BUNKER = 8,   // bit 3: shots
    HIT_BY_BONUS = 16,   // bit 4: the ship
    HIT_REMOVE = 255,    // a whole hit_class of 255: marked for removal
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
// Called by WinMain once the sprites are looked up: the pool (a fixed array)
// holds no record.
void objects_clear();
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

// The bunker burst's random values, 0..32767; the same sequence on every
// machine, starting over at object_srand(1), which the reset calls.
int32_t object_rand();
void object_srand(uint32_t seed);
// Where the sequence stands, for the checkpoint hash.
uint32_t object_rand_state();

// Puts the pool, the templates' sprites, the frame lists, the gun and the
// random generator back to their start-up state.
void objects_reset();
// The templates' part of objects_reset.
void templates_reset();
