#include "video/text.h"

int32_t text_x;
int32_t text_y;
uint8_t text_colour;
uint8_t sys_font[SYS_FONT_SIZE];

void font_init(uint8_t*) {}
void font_char(uint8_t) {}
void font_string(const char*) {}
void text_print(uint16_t, uint16_t, const char*) {}
void text_reset() { text_x = text_y = 0; text_colour = 0; }
