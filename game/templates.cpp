// The object templates and the sprites and frame lists they point to.
//
// Collision classes (hit_class is what an object is, hit_mask what it
// tests against):
//   1  enemies, bonus      tested by the player ship
//   2  enemies, bunker     tested by shots
//   4  ship, shots         tested by enemies
//   8  shots               tested by the bunker
//   16 ship                tested by the bonus
// Every pair that collides is listed both ways, because the update tests a
// pair only from the record that comes first in the pool.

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
// for 16 frames. The bunker rides on the background (move mode 2); its vy
// of 1 only lets it be culled past the bottom edge, and object_spawn gives
// it its image. The bonus drifts up a row a frame. logo_leave sends the
// title logo up after 300 frames. A destroyed shot becomes the impact for
// one frame.
object_template object_templates[TEMPLATE_COUNT] = {
    //   layer callback        count  hp  type          mask class   x    y    w    h   vx   vy mv dr
    make(0, object_remove,     0,    0, TYPE_NONE,     0,  0,      0,   0,   0,   0,  0,   0, 0, 0),
    make(3, player_control,    0,   20, TYPE_SHIP,     1,  4 | 16, 0,   0,  48,  48,  0,   0, 0, 1),
    make(2, nullptr,           0,    1, TYPE_SHOT,     2,  4 | 8,  0,   0,   3,  12,  0, -12, 0, 1),
    make(1, nullptr,           0,    2, TYPE_ENEMY3,   4,  1 | 2,  0,   0,  42,  76,  0,   3, 0, 1),
    make(1, nullptr,           0,    1, TYPE_ENEMY4,   4,  1 | 2,  0,   0,  59,  57,  2,   4, 0, 1),
    with_frames(
    make(2, object_remove,    16,    0, TYPE_NONE,     0,  0,      0,   0,   0,   0,  0,   0, 0, 2),
        xp_frames),
    make(0, nullptr,           0,    5, TYPE_BUNKER,   8,  2,      0,   0, 128,  96,  0,   1, 2, 0),
    make(2, nullptr,           0,    0, TYPE_BONUS,   16,  1,      0,   0,  24,  24,  0,  -1, 0, 1),
    make(3, logo_leave,      300,    0, TYPE_NONE,     0,  0,    117,  64, 309, 197,  0,   0, 0, 1),
    make(2, object_remove,     1,    0, TYPE_NONE,     0,  0,      0,   0,   0,   0,  0,   0, 0, 1),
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
    object_templates[SPAWN_ENEMY3].sprite = hpx_find("ENMY2.HPX");
    object_templates[SPAWN_ENEMY4].sprite = hpx_find("ENMY3.HPX");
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
