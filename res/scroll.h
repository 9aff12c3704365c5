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

// Called by the frame loop once a frame, after the presentation.
void scroll_step();
// Called by scroll_step on each row step of layer 0.
void wave_release();

void scroll_reset();
