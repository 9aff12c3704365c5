// SPDX-License-Identifier: GPL-2.0-or-later
// The shared state. Its meaning is told where it is declared.

#include "core/state.h"

std::atomic<uint32_t> frame_tick;
std::atomic<uint8_t> tick_ready;
uint8_t sound_off;
uint8_t player_deaths;
uint32_t mouse_x;
uint32_t mouse_y;
uint8_t mouse_buttons;
uint8_t key_typed;
uint32_t mouse_latch_x;
uint32_t mouse_latch_y;

void state_reset() {
    frame_tick = 0;
    tick_ready = 0;
    sound_off = 0;
    player_deaths = 0;
    mouse_x = 0;
    mouse_y = 0;
    mouse_buttons = 0;
    key_typed = 0;
    mouse_latch_x = 0;
    mouse_latch_y = 0;
}
