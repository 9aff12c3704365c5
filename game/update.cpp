// SPDX-License-Identifier: GPL-2.0-or-later
// The per-frame update of every object, in three phases: move, call back,
// collide and cull each record in pool order; take the marked records out;
// draw the rest in four layers.

#include "game/objects.h"
#include "res/scroll.h"
#include "video/display.h"

game_object* current_object;

namespace {

// Where a record stood after its move: collisions and culling use this,
// whatever its callback does to it afterwards.
struct snapshot {
    int32_t x;
    int32_t y;
    int32_t w;
    int32_t h;
};

// Strict on both sides: spans that start at the same place, or that only
// touch, do not cross.
bool spans_cross(int32_t a, int32_t a_len, int32_t b, int32_t b_len) {
    return (b < a && a < b + b_len) || (a < b && b < a + a_len);
}

// Each side takes the other's hit points as damage. p goes first; q is
// hurt by what p had before the exchange, even if p has been rewritten.
void exchange_damage(game_object* p, game_object* q) {
    const int16_t old = p->hp;
    if (q->hp != 0) {
        p->hp = static_cast<int16_t>(p->hp - q->hp);
        if (p->hp >= 1) {
            object_hit(p);
        } else {
            object_destroy(p);
        }
    }
    if (old != 0) {
        q->hp = static_cast<int16_t>(q->hp - old);
        if (q->hp >= 1) {
            object_hit(q);
        } else {
            object_destroy(q);
        }
    }
}

// Tests p against every later record, including those spawned during this
// visit. The mask is the one p had when the visit began, even after p has
// been destroyed and rewritten.
void collide(game_object* p, uint32_t index, const snapshot& r) {
    const uint8_t mask = p->hit_mask;
    for (uint32_t j = index + 1; j < object_count; ++j) {
        game_object* q = &object_pool[j];
        if ((mask & q->hit_class) == 0) continue;
        if (!spans_cross(r.x, r.w, q->x, q->w)) continue;
        if (!spans_cross(r.y, r.h, q->y, q->h)) continue;
        exchange_damage(p, q);
        if (p->hit_class == HIT_REMOVE) return;
    }
}

// Off the picture and still heading away from it. A record outside that
// stands still or comes back stays.
bool leaving(const snapshot& r, int8_t vx, int8_t vy) {
    return (r.y + r.h < 0 && vy < 0) || (r.y >= 600 && vy > 0) ||
           (r.x + r.w < 0 && vx < 0) || (r.x >= 640 && vx > 0);
}

void update_phase() {
    // object_count is read at every step: records spawned by callbacks and
    // reactions are visited in this same pass, after the older ones.
    for (uint32_t i = 0; i < object_count; ++i) {
        game_object* p = &object_pool[i];
        const int8_t vx = p->vx;
        const int8_t vy = p->vy;
        switch (p->move_mode) {
        case MOVE_VELOCITY:
            p->x = static_cast<int16_t>(p->x + vx);
            p->y = static_cast<int16_t>(p->y + vy);
            break;
        case MOVE_SCROLL:  // riding on the background, even when it is held back
            p->y = static_cast<int16_t>(p->y + scroll_layers[0].speed);
            break;
        default:
            break;
        }
        const snapshot r{p->x, p->y, p->w, p->h};
        if (p->callback) {
            if (p->countdown > 0) {
                --p->countdown;
            } else {
                current_object = p;
                p->callback();
            }
        }
        if (p->hit_class != 0 && p->hit_class != HIT_REMOVE) collide(p, i, r);
        if (leaving(r, vx, vy)) p->hit_class = HIT_REMOVE;
    }
}

// One pass that keeps the order of the records left, the same result as
// closing each gap in turn without moving the tail once per removal.
void compact_phase() {
    uint32_t kept = 0;
    for (uint32_t i = 0; i < object_count; ++i) {
        if (object_pool[i].hit_class == HIT_REMOVE) continue;
        if (kept != i) object_pool[kept] = object_pool[i];
        ++kept;
    }
    object_count = static_cast<uint16_t>(kept);
}

// Layer by layer, older records first. A record without an image (missing
// from the archive or damaged) is not drawn, but its animation still steps.
void draw_phase() {
    for (uint16_t layer = 0; layer < 4; ++layer) {
        for (uint32_t i = 0; i < object_count; ++i) {
            game_object* obj = &object_pool[i];
            if (obj->layer != layer) continue;
            draw_x = obj->x;
            draw_y = obj->y;
            if (obj->draw_mode != DRAW_SPRITE && obj->draw_mode != DRAW_ANIMATED) continue;
            if (obj->sprite) blit_rle_clip(obj->sprite, v_screen);
            if (obj->draw_mode == DRAW_ANIMATED) {
                int32_t next = obj->frame + 1;
                if (!obj->frames[next]) next = 0;
                obj->frame = static_cast<int8_t>(next);
                obj->sprite = obj->frames[next];
            }
        }
    }
}

}  // namespace

void objects_update() {
    update_phase();
    compact_phase();
    draw_phase();
}
