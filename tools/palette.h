// SPDX-License-Identifier: GPL-2.0-or-later
// The palette: 256 colours of 6-bit red, green and blue, kept as a text
// file (one colour a line) and stored in the archive as 768 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/diag.h"

namespace tool {

struct palette {
    std::array<uint8_t, 768> rgb6{};  // 256 x (red, green, blue), 0 to 63
};

// The text form: 256 lines "R G B" with values 0 to 63; '#' starts a
// comment, blank lines are skipped.
bool palette_parse(const std::string& text, const std::string& file,
                   palette* out, tool_error* err);
std::string palette_text(const palette& p, const std::vector<std::string>& notes = {});
// The 768 bytes of an archive's palette entry; values above 63 lose their
// top bits, as the display does.
palette palette_from_bytes(const uint8_t* data);

// A 6-bit component widened to 8 bits, 63 giving 255.
inline uint8_t palette_wide(uint8_t c6) {
    c6 &= 63;
    return static_cast<uint8_t>((c6 << 2) | (c6 >> 4));
}
// Red, green, blue, alpha per entry; `clear` (if 0 to 255) gets alpha 0.
std::vector<uint8_t> palette_rgba(const palette& p, int clear = -1);

// The entry showing the 8-bit colour (r, g, b), within the rounding of
// 6-bit values; `prefer` wins when it matches. False when none does.
bool palette_match(const palette& p, uint8_t r, uint8_t g, uint8_t b,
                   int prefer, uint8_t* index);

}  // namespace tool
