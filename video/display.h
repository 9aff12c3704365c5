// SPDX-License-Identifier: GPL-2.0-or-later
// The display: 800 x 600 with 256 colours, the palette, and the frame
// buffer v_screen that is copied to the middle of the screen once a frame.
#pragma once

#include <cstdint>

constexpr uint32_t V_SCREEN_SIZE = 384004;  // 4-byte header + 640 x 600

extern uint8_t* v_screen;     // raw 640 x 600 image, allocated by WinMain
extern uint8_t* screen_ptr;   // top-left pixel of the screen memory
extern int32_t screen_pitch;
extern uint32_t screen_height;
extern uint32_t screen_size;

// Called by WinMain: sets up the display. Returns screen_size, 0 on failure.
uint32_t v_init();
// Called by WinMain with 768 bytes of 6-bit red, green, blue triples.
bool v_set_palette(const uint8_t* triples);
// Called by the frame loop: copies v_screen into the screen memory.
void v_present();
// Called by the game-over overlay: rows 0, 2, 4 ... of v_screen to colour 0.
void v_clear_even_rows();
// Called by WinMain once v_screen's V_SCREEN_SIZE bytes are allocated (and
// by tests with a buffer of their own): makes `buffer` v_screen, writes its
// 640 x 600 header and opens clip_rect to the whole of it.
void v_screen_attach(uint8_t* buffer);

void display_reset();
