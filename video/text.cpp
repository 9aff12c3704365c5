// SPDX-License-Identifier: GPL-2.0-or-later
// Text in two fonts that share one pen: the built-in 8 x 16 font written
// straight into the screen memory, and the archive's proportional font
// "YAT_FONT.DAT" drawn into v_screen with the unclipped blitter.
//
// The built-in font's data (sys_font) is generated at build time from the
// PC console fonts; see tools/sys_font.

#include "video/text.h"

#include <cstring>

#include "core/reader.h"
#include "res/rhf.h"
#include "video/display.h"
#include "video/sprite.h"

int32_t text_x;
int32_t text_y;
uint8_t text_colour;

namespace {

constexpr uint32_t FONT_INDEX = 4;      // 256 slots of 4 bytes
constexpr uint32_t FONT_RECORDS = 1028;
constexpr uint32_t GLYPH_GAP = 2;
constexpr uint32_t LINE_PITCH = 22;
constexpr uint32_t PROP_CODES = 128;  // the proportional font's table
constexpr uint8_t TEXT_END = 26;

uint8_t* current_font;
uint32_t glyph_size;  // bitmap bytes of one glyph

// Verdicts on the proportional font's glyphs, one per code, for the entry
// at checked_font of checked_size bytes.
enum : uint8_t { GLYPH_UNKNOWN = 0, GLYPH_GOOD, GLYPH_NONE };
const uint8_t* checked_font;
uint32_t checked_size;
uint8_t glyph_verdict[PROP_CODES];

// The glyph of `code` in the proportional font, or null when it has none:
// no table entry, an offset outside the entry, or an image that fails the
// check. Each code is judged once per font entry.
const hpx_sprite* prop_glyph(const uint8_t* font, uint32_t size, uint8_t code) {
    if (code >= PROP_CODES || size < PROP_CODES * 4) return nullptr;
    if (font != checked_font || size != checked_size) {
        std::memset(glyph_verdict, GLYPH_UNKNOWN, sizeof glyph_verdict);
        checked_font = font;
        checked_size = size;
    }
    const uint32_t offset = le_u32(font + 4 * code);
    uint8_t& verdict = glyph_verdict[code];
    if (verdict == GLYPH_UNKNOWN) {
        const bool good = offset != 0 && offset < size &&
                          hpx_check(font + offset, size - offset, false);
        verdict = good ? GLYPH_GOOD : GLYPH_NONE;
    }
    return verdict == GLYPH_GOOD ? font + offset : nullptr;
}

}  // namespace

// The index slots hold the offset of each record's width byte from the
// start of the font, which fits the 4-byte slots of the stored format on
// any machine. The walk stops at the end of the records or of the font.
void font_init(uint8_t* font) {
    current_font = font;
    glyph_size = static_cast<uint32_t>(font[0]) * font[1];
    std::memset(font + FONT_INDEX, 0, 256 * 4);
    uint32_t at = FONT_RECORDS;
    while (at + 2 + glyph_size <= SYS_FONT_SIZE && font[at] != 0) {
        put_le32(font + FONT_INDEX + 4 * font[at], at + 1);
        at += 2 + glyph_size;
    }
}

// A glyph whose box would leave the screen memory is not drawn; the pen
// still moves on.
void font_char(uint8_t code) {
    if (!current_font) return;
    const uint32_t record = le_u32(current_font + FONT_INDEX + 4 * code);
    if (record == 0) return;
    const uint8_t* glyph = current_font + record;
    const int32_t width = glyph[0];
    const uint32_t row_bytes = current_font[0];
    const uint32_t rows = current_font[1];
    const int64_t x = text_x;
    const int64_t y = text_y;
    text_x += width + static_cast<int32_t>(le_u16(current_font + 2));

    const bool inside = screen_ptr && x + width < screen_pitch &&
                        y >= 0 && y + rows <= screen_height &&
                        static_cast<int64_t>(row_bytes) * 8 <= x + width + 1;
    if (!inside) return;
    const uint8_t* bits = glyph + 1;
    uint8_t* row = screen_ptr + y * screen_pitch + x + width;
    for (uint32_t r = 0; r < rows; ++r) {
        uint8_t* d = row;
        for (uint32_t b = 0; b < row_bytes; ++b) {
            const uint8_t byte = *bits++;
            for (uint32_t bit = 0; bit < 8; ++bit) {
                if (byte & (1u << bit)) *d = text_colour;
                --d;
            }
        }
        row += screen_pitch;
    }
}

void font_string(const char* text) {
    for (const char* p = text; *p; ++p) font_char(static_cast<uint8_t>(*p));
}

// The text ends at the byte 26 (or, failing that, at its terminating 0).
// A glyph that would reach outside v_screen is not drawn but still moves
// the pen; codes from 128 on have no glyph.
void text_print(uint16_t x, uint16_t y, const char* text) {
    uint32_t size = 0;
    const uint8_t* font = rhf_find_sized("YAT_FONT.DAT", &size);
    if (!font) return;
    const int32_t margin = x;
    text_x = x;
    text_y = y;
    for (const char* p = text; *p && *p != TEXT_END; ++p) {
        const uint8_t code = static_cast<uint8_t>(*p);
        if (code == 10) {
            text_x = margin;
            continue;
        }
        if (code == 13) {
            text_y += LINE_PITCH;
            continue;
        }
        const hpx_sprite* glyph = prop_glyph(font, size, code);
        if (!glyph) continue;
        const int32_t w = hpx_width(glyph);
        const int32_t h = hpx_height(glyph);
        draw_x = text_x;
        draw_y = text_y;
        text_x += w + static_cast<int32_t>(GLYPH_GAP);
        if (v_screen && draw_x + w <= 640 && draw_y + h <= 600) {
            blit_rle(glyph, v_screen);
        }
    }
}

void text_reset() {
    text_x = 0;
    text_y = 0;
    text_colour = 0;
    current_font = nullptr;
    glyph_size = 0;
    checked_font = nullptr;
    checked_size = 0;
    std::memset(glyph_verdict, GLYPH_UNKNOWN, sizeof glyph_verdict);
}
