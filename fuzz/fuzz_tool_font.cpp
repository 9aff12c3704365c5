// SPDX-License-Identifier: GPL-2.0-or-later
// Bytes as the "YAT_FONT.DAT" entry given to `tav-tool font to-png`: the
// glyphs decoded and laid out on the sheet the verb writes, and the width
// that the game's labels would take.

#include <string>

#include "fuzz/fuzz_tool.h"
#include "tools/font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tool::font_glyphs font;
    tool::tool_error err;
    if (!tool::font_decode(data, size, "YAT_FONT.DAT", &font, &err)) return 0;
    tool::font_text_width(font, "G A M E  O V E R");
    tool::image8 sheet;
    std::string why;
    tool::font_to_sheet(font, &sheet, &why);
    return 0;
}
