// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/common/pad.h"

#include <cmath>

#include "platform/common/fit.h"
#include "platform/platform.h"

namespace {

constexpr uint32_t PAD_ESCAPE = 27;

// Where the fire comes from; the game sees one left button, down while any
// of them holds it.
constexpr uint8_t FIRE_MOUSE = 1, FIRE_PADS = 2, FIRE_TOUCH = 4;

struct pad_slot {
    bool used;
    uint32_t id;
    pad_raw state;
};

pad_slot slots[PAD_MAX];
// The point in 256ths of a client pixel, and the client point last posted
// (none at start, so that the first move is posted wherever it is).
int32_t point_x, point_y;
uint32_t posted = UINT32_MAX;
uint8_t fire;
bool pads_fired, pads_ended;
bool touching;
int32_t touch_x, touch_y;
void (*place_pointer)(int32_t, int32_t);

int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

uint32_t pack(int32_t x, int32_t y) {
    return (static_cast<uint32_t>(y) << 16) | static_cast<uint32_t>(x);
}

// Moves the point by (dx, dy) 256ths, kept inside the client area, and
// posts it when its pixel changed.
void nudge(int32_t dx, int32_t dy, pad_post_fn post) {
    point_x = clamp(point_x + dx, 0, (FIT_CLIENT_W - 1) * PAD_SUBPIXEL + PAD_SUBPIXEL - 1);
    point_y = clamp(point_y + dy, 0, (FIT_CLIENT_H - 1) * PAD_SUBPIXEL + PAD_SUBPIXEL - 1);
    const int32_t x = point_x / PAD_SUBPIXEL, y = point_y / PAD_SUBPIXEL;
    const uint32_t lp = pack(x, y);
    if (lp == posted) return;
    posted = lp;
    post(WM_MOUSEMOVE, 0, lp);
    if (place_pointer) place_pointer(x, y);
}

void set_fire(uint8_t source, bool down, uint32_t lparam, pad_post_fn post) {
    const bool was = fire != 0;
    fire = down ? fire | source : fire & ~source;
    if (was != (fire != 0)) post(fire ? WM_LBUTTONDOWN : WM_LBUTTONUP, 0, lparam);
}

}  // namespace

void pad_motion(const pad_raw& p, int32_t* dx, int32_t* dy) {
    int64_t x = 0, y = 0;
    // The dead zone is round, so that the curve keeps the stick's
    // direction; the push beyond it, t from 0 to 1, gives t squared of
    // full speed.
    const double sx = p.stick_x, sy = p.stick_y;
    const double m = std::sqrt(sx * sx + sy * sy);
    if (m > PAD_DEAD_ZONE) {
        double t = (m - PAD_DEAD_ZONE) / (PAD_AXIS_MAX - PAD_DEAD_ZONE);
        if (t > 1) t = 1;
        const double speed = PAD_FULL_SPEED * t * t;
        x = std::lround(speed * sx / m);
        y = std::lround(speed * sy / m);
    }
    // The d-pad is full tilt, on the diagonals too.
    const int32_t hx = ((p.buttons & PAD_RIGHT) ? 1 : 0) - ((p.buttons & PAD_LEFT) ? 1 : 0);
    const int32_t hy = ((p.buttons & PAD_DOWN) ? 1 : 0) - ((p.buttons & PAD_UP) ? 1 : 0);
    const int32_t d = hx && hy ? PAD_FULL_SPEED * 181 / 256 : PAD_FULL_SPEED;
    x += hx * d;
    y += hy * d;
    *dx = static_cast<int32_t>(clamp(static_cast<int32_t>(x), -PAD_FULL_SPEED, PAD_FULL_SPEED));
    *dy = static_cast<int32_t>(clamp(static_cast<int32_t>(y), -PAD_FULL_SPEED, PAD_FULL_SPEED));
}

bool pad_fires(const pad_raw& p) {
    return (p.buttons & (PAD_SOUTH | PAD_RIGHT_SHOULDER)) != 0 || p.trigger >= PAD_TRIGGER_FIRE;
}

bool pad_ends(const pad_raw& p) { return (p.buttons & (PAD_START | PAD_BACK)) != 0; }

void pad_mouse_move(uint32_t lparam, pad_post_fn post) {
    if (lparam == posted) return;
    posted = lparam;
    // In the middle of its pixel, so that a controller that takes over
    // moves it as far either way.
    point_x = static_cast<int32_t>(lparam & 0xFFFF) * PAD_SUBPIXEL + PAD_SUBPIXEL / 2;
    point_y = static_cast<int32_t>(lparam >> 16) * PAD_SUBPIXEL + PAD_SUBPIXEL / 2;
    post(WM_MOUSEMOVE, 0, lparam);
}

void pad_mouse_button(bool down, uint32_t lparam, pad_post_fn post) {
    // The mouse alone posts every press and release as before.
    if (fire & ~FIRE_MOUSE) {
        set_fire(FIRE_MOUSE, down, lparam, post);
        return;
    }
    fire = down ? FIRE_MOUSE : 0;
    post(down ? WM_LBUTTONDOWN : WM_LBUTTONUP, 0, lparam);
}

void pad_controller(uint32_t id, const pad_raw& state, pad_post_fn post) {
    pad_slot* slot = nullptr;
    for (pad_slot& s : slots) {
        if (s.used && s.id == id) slot = &s;
    }
    const bool at_rest = state.stick_x == 0 && state.stick_y == 0 && state.trigger == 0 &&
                         state.buttons == 0;
    if (!slot) {
        if (at_rest) return;
        for (pad_slot& s : slots) {
            if (!s.used && !slot) slot = &s;
        }
        if (!slot) return;
        *slot = pad_slot{true, id, {}};
    }
    slot->state = state;
    if (at_rest) slot->used = false;
    bool fires = false, ends = false;
    for (const pad_slot& s : slots) {
        if (!s.used) continue;
        fires = fires || pad_fires(s.state);
        ends = ends || pad_ends(s.state);
    }
    if (fires != pads_fired) {
        pads_fired = fires;
        set_fire(FIRE_PADS, fires, pad_point(), post);
    }
    // Pressed, not held: one key typed.
    if (ends && !pads_ended) post(WM_CHAR, PAD_ESCAPE, 1);
    pads_ended = ends;
}

void pad_touch(pad_touch_phase phase, int32_t x, int32_t y, pad_post_fn post) {
    if (phase == PAD_TOUCH_UP) {
        touching = false;
        set_fire(FIRE_TOUCH, false, pad_point(), post);
        return;
    }
    if (phase == PAD_TOUCH_MOVE) {
        if (!touching) return;
        // The picture's pixels are the client's, shifted.
        nudge((x - touch_x) * PAD_SUBPIXEL, (y - touch_y) * PAD_SUBPIXEL, post);
    }
    touching = true;
    touch_x = x;
    touch_y = y;
    set_fire(FIRE_TOUCH, true, pad_point(), post);
}

void pad_pass(pad_post_fn post) {
    int32_t dx = 0, dy = 0;
    for (const pad_slot& s : slots) {
        if (!s.used) continue;
        int32_t x = 0, y = 0;
        pad_motion(s.state, &x, &y);
        dx += x;
        dy += y;
    }
    if (dx == 0 && dy == 0) return;
    nudge(clamp(dx, -PAD_FULL_SPEED, PAD_FULL_SPEED), clamp(dy, -PAD_FULL_SPEED, PAD_FULL_SPEED),
          post);
}

void pad_on_point(void (*place)(int32_t x, int32_t y)) { place_pointer = place; }

uint32_t pad_point() { return pack(point_x / PAD_SUBPIXEL, point_y / PAD_SUBPIXEL); }

void pad_reset() {
    for (pad_slot& s : slots) s = pad_slot{};
    point_x = point_y = 0;
    posted = UINT32_MAX;
    fire = 0;
    pads_fired = pads_ended = false;
    touching = false;
    touch_x = touch_y = 0;
    place_pointer = nullptr;
}
