// SPDX-License-Identifier: GPL-2.0-or-later
// The two scrolling background layers and the wave release.
#pragma once

#include <cstdint>

struct scroll_layer {
    uint16_t rows;
    uint16_t pos;         // 0..127 between steps: pixels moved past `row`
    uint16_t speed;
    uint16_t delay;       // frames skipped between two steps
    uint16_t delay_left;
    uint16_t row;         // map row drawn lowest on the screen
};

extern scroll_layer scroll_layers[2];
// Offset in wave_script (res/level.h) of the next record to release.
extern uint32_t wave_cursor;

// Called by level_load for each layer it reads: `rows` map rows, standing
// at row 0, stepping 2 pixels (layer 0) or 1 (layer 1).
void scroll_layer_load(uint16_t layer, uint16_t rows);
// Called by level_load once it has copied the wave script: the first
// record to release is the level's first, behind the leading empty one.
void wave_start();
// Called by WinMain before the first frame: both layers step on every frame.
void scroll_start();
// Called by the frame loop on every frame once the game is over: both
// layers step on every third frame only.
void scroll_game_over();
// Called by the frame loop once a frame, after the presentation.
void scroll_step();
// Called by scroll_step on each row step of layer 0.
void wave_release();

void scroll_reset();
