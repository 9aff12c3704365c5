// SPDX-License-Identifier: GPL-2.0-or-later
// The object templates and the sprites and frame lists they point to.
// The collision classes are the bits of game/objects.h: each template's
// class names what may hit it, its mask its own bit.

#include <cstddef>
#include <iterator>

#include "game/objects.h"

const hpx_sprite* xp_frames[17];
const hpx_sprite* enmy2_frames[3];
const hpx_sprite* enmy3_frames[3];

namespace {

// A template from the columns of the table below; everything else is 0 or
// none. The size of the collision rectangle is the template's own, whatever
// the size of the image.
constexpr object_template make(uint16_t layer, object_callback callback,
                               uint16_t countdown, int16_t hp, uint8_t type,
                               uint8_t hit_mask, uint8_t hit_class, int16_t x,
                               int16_t y, int16_t w, int16_t h, int8_t vx,
                               int8_t vy, uint8_t move_mode, uint8_t draw_mode) {
    object_template t{};
    t.layer = layer;
    t.callback = callback;
    t.countdown = countdown;
    t.hp = hp;
    t.type = type;
    t.hit_mask = hit_mask;
    t.hit_class = hit_class;
    t.x = x;
    t.y = y;
    t.w = w;
    t.h = h;
    t.vx = vx;
    t.vy = vy;
    t.move_mode = move_mode;
    t.draw_mode = draw_mode;
    return t;
}

constexpr object_template with_frames(object_template t,
                                      const hpx_sprite* const* frames) {
    t.frames = frames;
    return t;
}

}  // namespace

// The empty template is never drawn, never collides, and goes at its first
// update because its callback runs at once. The explosion plays xp_frames
// for 16 frames. The bunker rides on the background (MOVE_SCROLL); its vy
// of 1 only lets it be culled past the bottom edge, and object_spawn gives
// it its image. The bonus drifts up a row a frame. logo_leave sends the
// title logo up after 300 frames. A destroyed shot becomes the impact for
// one frame.
object_template object_templates[TEMPLATE_COUNT] = {
    // layer, callback, countdown, hp, type, hit_mask, hit_class,
    //      x, y, w, h, vx, vy, move_mode, draw_mode
    // empty
    make(0, object_remove, 0, 0, TYPE_NONE, 0, 0,
         0, 0, 0, 0, 0, 0, MOVE_VELOCITY, DRAW_NONE),
    // 1 player ship
    make(3, player_control, 0, 20, TYPE_SHIP, HIT_BY_SHIP, HIT_BY_ENEMY | HIT_BY_BONUS,
         0, 0, 48, 48, 0, 0, MOVE_VELOCITY, DRAW_SPRITE),
    // 2 shot
    make(2, nullptr, 0, 1, TYPE_SHOT, HIT_BY_SHOT, HIT_BY_ENEMY | HIT_BY_BUNKER,
         0, 0, 3, 12, 0, -12, MOVE_VELOCITY, DRAW_SPRITE),
    // 3 dart
    make(1, nullptr, 0, 2, TYPE_DART, HIT_BY_ENEMY, HIT_BY_SHIP | HIT_BY_SHOT,
         0, 0, 42, 76, 0, 3, MOVE_VELOCITY, DRAW_SPRITE),
    // 4 saucer
    make(1, nullptr, 0, 1, TYPE_SAUCER, HIT_BY_ENEMY, HIT_BY_SHIP | HIT_BY_SHOT,
         0, 0, 59, 57, 2, 4, MOVE_VELOCITY, DRAW_SPRITE),
    // 5 explosion
    with_frames(make(2, object_remove, 16, 0, TYPE_NONE, 0, 0,
                     0, 0, 0, 0, 0, 0, MOVE_VELOCITY, DRAW_ANIMATED),
                xp_frames),
    // 6 bunker: drawn once object_spawn has given it its image
    make(0, nullptr, 0, 5, TYPE_BUNKER, HIT_BY_BUNKER, HIT_BY_SHOT,
         0, 0, 128, 96, 0, 1, MOVE_SCROLL, DRAW_NONE),
    // 7 bonus
    make(2, nullptr, 0, 0, TYPE_BONUS, HIT_BY_BONUS, HIT_BY_SHIP,
         0, 0, 24, 24, 0, -1, MOVE_VELOCITY, DRAW_SPRITE),
    // 8 title logo
    make(3, logo_leave, 300, 0, TYPE_NONE, 0, 0,
         117, 64, 309, 197, 0, 0, MOVE_VELOCITY, DRAW_SPRITE),
    // impact
    make(2, object_remove, 1, 0, TYPE_NONE, 0, 0,
         0, 0, 0, 0, 0, 0, MOVE_VELOCITY, DRAW_SPRITE),
};

namespace {

const char* const xp_names[] = {
    "XP01.HPX", "XP01.HPX", "XP02.HPX", "XP02.HPX", "XP03.HPX", "XP03.HPX",
    "XP04.HPX", "XP04.HPX", "XP05.HPX", "XP05.HPX", "XP06.HPX", "XP06.HPX",
    "XP07.HPX", "XP07.HPX", "XP08.HPX", "XP08.HPX", nullptr};
const char* const enmy2_names[] = {"ENMY21.HPX", "ENMY2.HPX", nullptr};
const char* const enmy3_names[] = {"ENMY31.HPX", "ENMY3.HPX", nullptr};

static_assert(std::size(xp_names) == std::size(xp_frames));
static_assert(std::size(enmy2_names) == std::size(enmy2_frames));
static_assert(std::size(enmy3_names) == std::size(enmy3_frames));

// Looks every name up in order. The first image that is missing or damaged
// ends the list: it and everything behind it stay null, so the animation
// never reaches past it.
void fill_frames(const hpx_sprite** list, const char* const* names) {
    bool ended = false;
    size_t i = 0;
    for (; names[i]; ++i) {
        const hpx_sprite* s = hpx_find(names[i]);
        if (!s) ended = true;
        list[i] = ended ? nullptr : s;
    }
    list[i] = nullptr;
}

}  // namespace

void sprites_init() {
    object_templates[SPAWN_LOGO].sprite = hpx_find("NUR_LOGO.HPX");
    object_templates[SPAWN_DART].sprite = hpx_find("ENMY2.HPX");
    object_templates[SPAWN_SAUCER].sprite = hpx_find("ENMY3.HPX");
    object_templates[SPAWN_SHOT].sprite = hpx_find("SHOT1.HPX");
    object_templates[SPAWN_EXPLOSION].sprite = hpx_find("XP01.HPX");
    object_templates[TEMPLATE_IMPACT].sprite = hpx_find("XP00.HPX");
    object_templates[SPAWN_SHIP].sprite = hpx_find("FLY1.HPX");
    object_templates[SPAWN_BONUS].sprite = hpx_find("BONUS_1.HPX");
    fill_frames(xp_frames, xp_names);
    fill_frames(enmy2_frames, enmy2_names);
    fill_frames(enmy3_frames, enmy3_names);
}

// Only the sprites change after start-up, so putting them back to none
// restores the table.
void templates_reset() {
    for (object_template& t : object_templates) t.sprite = nullptr;
    for (const hpx_sprite*& s : xp_frames) s = nullptr;
    for (const hpx_sprite*& s : enmy2_frames) s = nullptr;
    for (const hpx_sprite*& s : enmy3_frames) s = nullptr;
}
