// SPDX-License-Identifier: GPL-2.0-or-later
// Proportional fonts ("YAT_FONT.DAT") built on the spot for the tests.
#pragma once

#include <cstdint>
#include <map>

#include "tests/support/harness.h"

// A font entry: a table of `codes` little-endian offsets (code 0 first),
// then the glyph images in code order; codes without a glyph get offset 0.
bytes prop_font(const std::map<uint8_t, bytes>& glyphs, uint32_t codes = 128);
// The test glyph of code c: 14 rows, each one fill run of colour c, and
// 3 + c % 5 pixels wide, so that every letter has a width of its own.
bytes test_glyph(uint8_t c);
uint16_t test_glyph_width(uint8_t c);
constexpr uint16_t TEST_GLYPH_HEIGHT = 14;
// Test glyphs for A-Z, a-z and 0-9, and a space that is 4 transparent
// pixels wide.
bytes test_font();
