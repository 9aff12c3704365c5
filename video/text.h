// SPDX-License-Identifier: GPL-2.0-or-later
// Text: the built-in 8 x 16 font written straight into the screen memory,
// and the archive's proportional font drawn into v_screen.
#pragma once

#include <cstdint>

constexpr uint32_t SYS_FONT_SIZE = 5619;

extern int32_t text_x;
extern int32_t text_y;
extern uint8_t text_colour;
extern uint8_t sys_font[SYS_FONT_SIZE];

// Called by v_init: makes `font` current and fills its glyph index.
void font_init(uint8_t* font);
void font_char(uint8_t code);
void font_string(const char* text);
// Draws `text`, ended by the byte 26, with "YAT_FONT.DAT" into v_screen.
void text_print(uint16_t x, uint16_t y, const char* text);

void text_reset();
