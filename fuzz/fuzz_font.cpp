// SPDX-License-Identifier: GPL-2.0-or-later
// The proportional font "YAT_FONT.DAT" on arbitrary bytes: text_print of
// every code, at the corners and in the middle of v_screen, and of the
// game's own texts where the game draws them.

#include <string>

#include "fuzz/fuzz.h"
#include "video/display.h"
#include "video/text.h"

namespace {

constexpr char TEXT_END = 26;

// Every code but the end mark, in one text.
std::string every_code() {
    std::string s;
    for (int c = 1; c < 256; ++c) {
        if (c != TEXT_END) s.push_back(static_cast<char>(c));
    }
    return s + TEXT_END;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;  // the archive refuses an empty entry
    fuzz_run run(build_archive(
        {{"PALETTE.PAL", test_palette()}, {"YAT_FONT.DAT", bytes(data, data + size)}}));
    if (!run.load()) return 0;
    static bytes screen(V_SCREEN_SIZE);
    v_screen_attach(screen.data());
    static const std::string codes = every_code();
    text_print(0, 0, codes.c_str());
    text_print(300, 290, codes.c_str());
    text_print(630, 590, codes.c_str());
    text_print(639, 599, codes.c_str());
    text_print(65535, 65535, codes.c_str());
    text_print(516, 2, "test version\x1a");
    text_print(240, 200, "G A M E  O V E R\x1a");
    return 0;
}
