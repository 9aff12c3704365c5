// SPDX-License-Identifier: GPL-2.0-or-later
// The proportional font "YAT_FONT.DAT": a table of 128 little-endian
// offsets, one per character code (0: no glyph), then the glyphs as
// run-length images.
//
// Its source is a sheet: a PNG of 16 x 6 equal cells holding the codes 32
// to 127 row by row. A cell's last pixel row is the width mark: its opaque
// pixels, from the cell's left edge on, give the glyph's width; the rows
// above hold the glyph. A cell with neither mark nor pixels has no glyph.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/diag.h"
#include "tools/hpx.h"

namespace tool {

constexpr uint32_t FONT_CODES = 128;
constexpr uint32_t FONT_SHEET_COLUMNS = 16;
constexpr uint32_t FONT_SHEET_ROWS = 6;
constexpr uint32_t FONT_FIRST_CODE = 32;

struct font_glyphs {
    std::vector<image8> glyph;  // FONT_CODES entries; width 0: no glyph
};

bool font_from_sheet(const image8& sheet, const std::string& file, font_glyphs* out,
                     tool_error* err);
// The sheet that font_from_sheet reads back; false with `why` when the
// glyphs' cells would make a picture too large.
bool font_to_sheet(const font_glyphs& font, image8* out, std::string* why);
std::string font_encode(const font_glyphs& font);
bool font_decode(const uint8_t* data, size_t size, const std::string& file,
                 font_glyphs* out, tool_error* err);
// The width that the game's text_print gives a text: glyph widths plus a
// gap of 2 after each; codes without a glyph add nothing.
uint32_t font_text_width(const font_glyphs& font, const std::string& text);

}  // namespace tool
