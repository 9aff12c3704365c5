// SPDX-License-Identifier: GPL-2.0-or-later
// Game controllers and touch as other ways to give the game the messages it
// already takes: the pointer's point, the left button, a typed character.
//
// The back-ends report what a controller's stick, trigger and buttons stand
// at (SDL's game controllers, the browser's Gamepad API) and where a finger
// is; everything the game's input makes of them is decided here, once, so
// that the SDL game and the web page play the same:
//
// - The left stick and the d-pad move the point at a speed, once a pass:
//   full tilt crosses the playfield's 640 columns in 62.5 passes, one
//   second of the 16 ms clock. The stick has a round dead zone, so that a
//   resting stick never drifts, and a square response curve beyond it,
//   so that a small push aims finely and a full one still goes fast.
// - The south face button, the right shoulder and the right trigger fire
//   while held (the left button's down and up).
// - Start and Back end the game as a typed key does: Escape.
// - A finger drags the point by its own movement, never to where it
//   touches (it would cover the ship), and fires while it is down.
//
// Mouse, controllers and fingers move one point: each starts from where
// the last one left it. The SDL back-end is told where the point went, so
// that it puts the system pointer there and the mouse, touched again, goes
// on from the ship instead of making it jump.
#pragma once

#include <cstdint>

// A controller's buttons in the standard layout that SDL's game controllers
// and the browser's "standard" gamepads share, in the browser's order.
constexpr uint32_t PAD_SOUTH = 1u << 0;   // A on an Xbox layout, Cross on a PlayStation one
constexpr uint32_t PAD_EAST = 1u << 1;
constexpr uint32_t PAD_WEST = 1u << 2;
constexpr uint32_t PAD_NORTH = 1u << 3;
constexpr uint32_t PAD_LEFT_SHOULDER = 1u << 4;
constexpr uint32_t PAD_RIGHT_SHOULDER = 1u << 5;
constexpr uint32_t PAD_LEFT_TRIGGER = 1u << 6;   // the triggers' travel is in pad_raw
constexpr uint32_t PAD_RIGHT_TRIGGER = 1u << 7;  // (ignored: pad_raw::trigger decides)
constexpr uint32_t PAD_BACK = 1u << 8;   // View, Select, Share
constexpr uint32_t PAD_START = 1u << 9;  // Menu, Options
constexpr uint32_t PAD_LEFT_STICK = 1u << 10;
constexpr uint32_t PAD_RIGHT_STICK = 1u << 11;
constexpr uint32_t PAD_UP = 1u << 12;
constexpr uint32_t PAD_DOWN = 1u << 13;
constexpr uint32_t PAD_LEFT = 1u << 14;
constexpr uint32_t PAD_RIGHT = 1u << 15;
constexpr uint32_t PAD_GUIDE = 1u << 16;

// Axes as SDL gives them: -32768 to 32767, y growing downwards; the
// trigger 0 (at rest) to 32767.
constexpr int32_t PAD_AXIS_MAX = 32767;
// How far from the middle a stick may rest and still count as at rest.
constexpr int32_t PAD_DEAD_ZONE = 8000;
// The trigger fires from a quarter of its travel on.
constexpr int32_t PAD_TRIGGER_FIRE = 8192;
// The point moves in 256ths of a client pixel.
constexpr int32_t PAD_SUBPIXEL = 256;
// Full tilt's speed, in 256ths of a pixel a pass: 640 pixels in 62.5
// passes.
constexpr int32_t PAD_FULL_SPEED = 640 * PAD_SUBPIXEL * 16 / 1000;
// The controllers the game follows at once; more are left out.
constexpr uint32_t PAD_MAX = 8;

struct pad_raw {
    int32_t stick_x, stick_y;  // the left stick
    int32_t trigger;           // the right trigger
    uint32_t buttons;          // PAD_ bits
};

// ---- the mapping -------------------------------------------------------------

// The point's movement in one pass for a controller in state `p`, in
// 256ths of a client pixel.
void pad_motion(const pad_raw& p, int32_t* dx, int32_t* dy);
// True while `p` holds the fire.
bool pad_fires(const pad_raw& p);
// True while `p` holds a button that ends the game.
bool pad_ends(const pad_raw& p);

// ---- the one point -------------------------------------------------------------
// Called by common/'s message step (platform/common/window.cpp), which
// hands each of them the function that posts a message.

using pad_post_fn = void (*)(uint32_t message, uint32_t wparam, uint32_t lparam);

// Called by the message step for every mouse move: the client point under
// the pointer (lparam as WM_MOUSEMOVE packs it). Posted when it differs
// from the point, which it becomes.
void pad_mouse_move(uint32_t lparam, pad_post_fn post);
// Called for the left mouse button.
void pad_mouse_button(bool down, uint32_t lparam, pad_post_fn post);
// Called when controller `id` (the back-end's number, free to reuse once
// it was unplugged) reports its state; an unplugged controller reports
// the state at rest, {}.
void pad_controller(uint32_t id, const pad_raw& state, pad_post_fn post);
// Called when the steering finger goes down, moves or lifts, at (x, y) in
// the picture's pixels. A finger that goes down while another is down
// takes over from where it is (the back-end hands over when the steering
// one lifts), and the fire stays held.
enum pad_touch_phase : uint8_t { PAD_TOUCH_DOWN, PAD_TOUCH_MOVE, PAD_TOUCH_UP };
void pad_touch(pad_touch_phase phase, int32_t x, int32_t y, pad_post_fn post);
// Called once a pass, after the events: the controllers' movement.
void pad_pass(pad_post_fn post);
// The back-end's call to put its system pointer on client point (x, y)
// after a controller or a finger moved the point; none by default.
void pad_on_point(void (*place)(int32_t x, int32_t y));
// The point as it stands, packed as WM_MOUSEMOVE packs it.
uint32_t pad_point();
// Back to start-up: the point at (0, 0), no controller, no finger.
void pad_reset();
