// SPDX-License-Identifier: GPL-2.0-or-later
// What objects do besides moving: the reactions to a collision, the
// callbacks, and the player ship with its gun.

#include <cstdlib>

#include "core/state.h"
#include "game/objects.h"
#include "sound/mixer.h"

uint16_t gun_level;
uint32_t next_shot_tick;

namespace {

// Sound effects: entry, mixer channel, length in sample bytes.
void sound_shot() { sfx_start("PEOW01.PCM", 13, 6615); }
void sound_hurt() { sfx_start("HURT01.PCM", 14, 8441); }
void sound_explosion() { sfx_start("EXPLOD02.PCM", 15, 26267); }

int16_t low16(uint32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

// A full pool gives no object; the caller then just goes without it.
game_object* spawn_at(uint16_t type, int32_t x, int32_t y) {
    game_object* obj = object_spawn(type);
    if (obj) {
        obj->x = static_cast<int16_t>(x);
        obj->y = static_cast<int16_t>(y);
    }
    return obj;
}

void start_flash(game_object* obj, const hpx_sprite* const* frames) {
    obj->draw_mode = DRAW_ANIMATED;
    obj->countdown = 4;
    obj->callback = flash_end;
    obj->frame = 0;
    obj->frames = frames;
    obj->sprite = frames[0];
    sound_hurt();
}

// The bunker bursts into 32 explosions flying off from near its middle,
// each speed between -7 and 8, vx drawn first. The random values are drawn
// even for an explosion the full pool has no room for, so that the
// sequence does not depend on the pool.
void bunker_burst(int16_t x, int16_t y) {
    for (int i = 0; i < 32; ++i) {
        game_object* xp = spawn_at(SPAWN_EXPLOSION, x + 56, y + 56);
        const int32_t r1 = object_rand();
        const int32_t r2 = object_rand();
        if (!xp) continue;
        xp->vx = static_cast<int8_t>(8 - (r1 & 15));
        xp->vy = static_cast<int8_t>(8 - (r2 & 15));
    }
}

}  // namespace

void object_hit(game_object* obj) {
    switch (obj->type) {
    case TYPE_SHIP:
        if (gun_level > 0) --gun_level;
        break;
    case TYPE_DART:
        start_flash(obj, enmy2_frames);
        break;
    case TYPE_SAUCER:
        start_flash(obj, enmy3_frames);
        break;
    default:
        break;
    }
}

void flash_end() {
    game_object* obj = current_object;
    switch (obj->type) {
    case TYPE_DART:
        obj->sprite = object_templates[SPAWN_DART].sprite;
        break;
    case TYPE_SAUCER:
        obj->sprite = object_templates[SPAWN_SAUCER].sprite;
        break;
    default:
        return;
    }
    obj->draw_mode = DRAW_SPRITE;
    obj->callback = nullptr;
}

// The record is rewritten in place from another template; it keeps its
// place in the pool.
void object_destroy(game_object* obj) {
    const int16_t x = obj->x;
    const int16_t y = obj->y;
    const int8_t vx = obj->vx;
    const int8_t vy = obj->vy;
    if (obj->death_spawn != 0) {
        spawn_at(obj->death_spawn, x + (obj->w >> 1), y + (obj->h >> 1));
    }
    switch (obj->type) {
    case TYPE_SHIP:
        *obj = object_templates[SPAWN_EXPLOSION];
        obj->x = x;
        obj->y = y;
        sound_explosion();
        ++player_deaths;  // the game is over
        break;
    case TYPE_SHOT:
        *obj = object_templates[TEMPLATE_IMPACT];
        obj->x = static_cast<int16_t>(x - 18);
        obj->y = static_cast<int16_t>(y - 18);
        break;
    case TYPE_DART:
    case TYPE_SAUCER:
        // The explosion drifts on with the enemy.
        *obj = object_templates[SPAWN_EXPLOSION];
        obj->x = x;
        obj->y = y;
        obj->vx = vx;
        obj->vy = vy;
        sound_explosion();
        break;
    case TYPE_BUNKER:
        *obj = object_templates[SPAWN_EMPTY];
        obj->hit_mask = 0;
        obj->hit_class = 0;
        bunker_burst(x, y);
        sound_explosion();
        break;
    case TYPE_BONUS:
        *obj = object_templates[SPAWN_EMPTY];
        if (gun_level < 3) ++gun_level;
        break;
    default:
        *obj = object_templates[SPAWN_EMPTY];
        break;
    }
}

void object_remove() {
    current_object->hit_class = HIT_REMOVE;
    current_object->draw_mode = DRAW_NONE;
}

// The logo rises from the next frame on; culling takes it once its bottom
// edge is above the picture, long before the 500 frames run out.
void logo_leave() {
    current_object->vy = -1;
    current_object->countdown = 500;
    current_object->callback = object_remove;
}

// The ship's top-left corner follows the mouse; while the left button is
// held, a volley goes off once frame_tick has passed next_shot_tick, so
// volleys are at least 33 ticks apart.
void player_control() {
    game_object* ship = current_object;
    const uint32_t mx = mouse_latch_x;
    const uint32_t my = mouse_latch_y;
    ship->x = low16(mx);
    ship->y = low16(my);
    if ((mouse_buttons & 1) == 0) return;
    if (next_shot_tick >= frame_tick.load()) return;

    const int32_t x = low16(mx);
    const int32_t y = low16(my);
    spawn_at(SPAWN_SHOT, x + 24, y - 18);
    if (gun_level >= 1) spawn_at(SPAWN_SHOT, x + 12, y - 16);
    if (gun_level >= 2) spawn_at(SPAWN_SHOT, x + 36, y - 16);
    if (gun_level >= 3) {
        for (int32_t i = 0; i < 2; ++i) {
            game_object* side = spawn_at(SPAWN_SHOT, x - 8 + 16 * i, y);
            if (!side) continue;
            side->vx = static_cast<int8_t>(32 * i - 16);
            side->vy = -16;
            side->sprite = hpx_find("XP05.HPX");
            side->hp = 2;
        }
    }
    next_shot_tick = frame_tick.load() + 32;
    sound_shot();
}
