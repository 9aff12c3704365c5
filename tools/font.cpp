// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/font.h"

namespace tool {

namespace {

std::string code_name(uint32_t code) {
    std::string s = "glyph " + std::to_string(code);
    // Only visible ASCII is quoted: 65 gives "glyph 65 'A'", while the space and control codes
    // stay bare numbers.
    if (code > 32 && code < 127) s += std::string(" '") + static_cast<char>(code) + "'";
    return s;
}

}  // namespace

bool font_from_sheet(const image8& sheet, const std::string& file, font_glyphs* out,
                     tool_error* err) {
    if (sheet.width % FONT_SHEET_COLUMNS || sheet.height % FONT_SHEET_ROWS) {
        return fail(err, file, 0, "a font sheet is 16 x 6 equal cells: its size " +
                                      std::to_string(sheet.width) + " x " +
                                      std::to_string(sheet.height) + " does not divide");
    }
    const uint32_t cw = sheet.width / FONT_SHEET_COLUMNS;
    const uint32_t ch = sheet.height / FONT_SHEET_ROWS;
    // The last row of a cell is its width mark, so two rows are the least that leave one for the
    // glyph. This also refuses a sheet of height 0, which passes the division test above.
    if (ch < 2 || cw > 127) return fail(err, file, 0, "font cells must be 2 or more rows high and at most 127 wide");
    const uint32_t gh = ch - 1;
    out->glyph.assign(FONT_CODES, image8{});
    const auto at = [&](uint32_t x, uint32_t y) { return static_cast<size_t>(y) * sheet.width + x; };
    for (uint32_t cell = 0; cell < FONT_SHEET_COLUMNS * FONT_SHEET_ROWS; ++cell) {
        const uint32_t code = FONT_FIRST_CODE + cell;
        // Code 65 is cell 33, so it sits in column 1 of row 2: `x0` is `cw` and `y0` is `2 * ch`.
        const uint32_t x0 = (cell % FONT_SHEET_COLUMNS) * cw;
        const uint32_t y0 = (cell / FONT_SHEET_COLUMNS) * ch;
        uint32_t width = 0;
        while (width < cw && sheet.opaque[at(x0 + width, y0 + gh)]) ++width;
        // The mark must be one unbroken stretch from the left edge; an opaque pixel after its
        // first transparent one is an error.
        for (uint32_t x = width; x < cw; ++x) {
            if (sheet.opaque[at(x0 + x, y0 + gh)]) {
                return fail(err, file, 0, code_name(code) + ": its width mark has a gap");
            }
        }
        // This runs for a mark of width 0 too, so a cell with pixels but no mark is refused
        // instead of being dropped silently.
        for (uint32_t y = 0; y < gh; ++y) {
            for (uint32_t x = width; x < cw; ++x) {
                if (sheet.opaque[at(x0 + x, y0 + y)]) {
                    return fail(err, file, 0,
                                code_name(code) + ": pixel (" + std::to_string(x) + ", " +
                                    std::to_string(y) + ") of its cell lies right of its width mark (" +
                                    std::to_string(width) + ")");
                }
            }
        }
        if (width == 0) continue;
        image8 g = image_blank(static_cast<uint16_t>(width), static_cast<uint16_t>(gh));
        for (uint32_t y = 0; y < gh; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                g.index[y * width + x] = sheet.index[at(x0 + x, y0 + y)];
                g.opaque[y * width + x] = sheet.opaque[at(x0 + x, y0 + y)];
            }
        }
        out->glyph[code] = std::move(g);
    }
    return true;
}

bool font_to_sheet(const font_glyphs& font, image8* out, std::string* why) {
    uint32_t cw = 1, gh = 1;
    for (const image8& g : font.glyph) {
        if (g.width > cw) cw = g.width;
        if (g.height > gh) gh = g.height;
    }
    // Every glyph is a picture of its own that passed the decoder, but 16 x 6
    // cells of the widest and the highest can still exceed what a picture's
    // 16-bit sides or the decoder's pixel limit hold.
    const uint32_t ch = gh + 1;
    const uint64_t width = uint64_t(cw) * FONT_SHEET_COLUMNS;
    const uint64_t height = uint64_t(ch) * FONT_SHEET_ROWS;
    if (width > UINT16_MAX || height > UINT16_MAX || width * height > HPX_MAX_PIXELS) {
        *why = "glyphs up to " + std::to_string(cw) + " x " + std::to_string(gh) +
               " make a sheet of " + std::to_string(width) + " x " + std::to_string(height) +
               ", too large to draw";
        return false;
    }
    *out = image_blank(static_cast<uint16_t>(width), static_cast<uint16_t>(height));
    image8& sheet = *out;
    for (uint32_t cell = 0; cell < FONT_SHEET_COLUMNS * FONT_SHEET_ROWS; ++cell) {
        const image8& g = font.glyph[FONT_FIRST_CODE + cell];
        const uint32_t x0 = (cell % FONT_SHEET_COLUMNS) * cw;
        const uint32_t y0 = (cell / FONT_SHEET_COLUMNS) * ch;
        for (uint32_t y = 0; y < g.height; ++y) {
            for (uint32_t x = 0; x < g.width; ++x) {
                const size_t s = static_cast<size_t>(y0 + y) * sheet.width + x0 + x;
                sheet.index[s] = g.index[y * g.width + x];
                sheet.opaque[s] = g.opaque[y * g.width + x];
            }
        }
        for (uint32_t x = 0; x < g.width; ++x) {
            const size_t s = static_cast<size_t>(y0 + gh) * sheet.width + x0 + x;
            sheet.index[s] = 15;
            sheet.opaque[s] = 1;
        }
    }
    return true;
}

std::string font_encode(const font_glyphs& font) {
    std::string table(FONT_CODES * 4, '\0');
    std::string glyphs;
    for (uint32_t code = 0; code < FONT_CODES && code < font.glyph.size(); ++code) {
        const image8& g = font.glyph[code];
        if (g.width == 0) continue;
        // Offsets count from the start of the table, not from its end, so the first glyph stored
        // is at 512 and no real offset can be mistaken for the 0 of a missing glyph.
        const uint32_t offset = FONT_CODES * 4 + static_cast<uint32_t>(glyphs.size());
        for (int b = 0; b < 4; ++b) table[code * 4 + b] = static_cast<char>(offset >> (8 * b));
        glyphs += hpx_encode(g);
    }
    return table + glyphs;
}

bool font_decode(const uint8_t* data, size_t size, const std::string& file,
                 font_glyphs* out, tool_error* err) {
    if (size < FONT_CODES * 4) return fail(err, file, 0, "the glyph table is cut short");
    out->glyph.assign(FONT_CODES, image8{});
    std::vector<uint32_t> offsets;
    for (uint32_t code = 0; code < FONT_CODES; ++code) {
        const uint8_t* p = data + code * 4;
        // The top byte is widened to unsigned first, as a value of 128 or more shifted by 24 would
        // not fit a signed int.
        offsets.push_back(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
    }
    for (uint32_t code = 0; code < FONT_CODES; ++code) {
        const uint32_t at = offsets[code];
        if (at == 0) continue;
        if (at >= size) return fail(err, file, 0, code_name(code) + " lies past the end");
        // A glyph ends where the next one in the data begins, or at the end.
        size_t end = size;
        // The table stores no lengths and need not be in order, so the nearest larger offset is
        // searched for. With offsets 512 and 540 in 600 bytes, the glyphs take 28 and 60 bytes.
        // Codes that share an offset get the same end, because only strictly larger ones count.
        for (uint32_t o : offsets) {
            if (o > at && o < end) end = o;
        }
        // `hpx_decode` reports here whether all rows were full; the font accepts short rows as
        // well, so the answer is not used.
        bool full = false;
        std::string why;
        if (!hpx_decode(data + at, end - at, &out->glyph[code], &full, &why)) {
            return fail(err, file, 0, code_name(code) + ": " + why);
        }
    }
    return true;
}

uint32_t font_text_width(const font_glyphs& font, const std::string& text) {
    uint32_t w = 0;
    // Read as unsigned, bytes from 128 up stay positive and fail the size test instead of becoming
    // huge indices. Glyphs of widths 5 and 7 give 5 + 2 + 7 + 2 = 16.
    for (unsigned char c : text) {
        if (c < font.glyph.size() && font.glyph[c].width) w += font.glyph[c].width + 2;
    }
    return w;
}

}  // namespace tool
