// SPDX-License-Identifier: GPL-2.0-or-later
// make_sys_font: builds the game's built-in 8 x 16 font from two PC console
// fonts (PSF, plain or gzip) and writes it as a C++ source file.
//
//   make_sys_font OUT.cpp LATIN.psf[.gz] CYRILLIC.psf[.gz]
//
// LATIN must carry a Unicode table; its glyphs give the code page 437 part
// (control pictures, ASCII, shading and box drawing, the symbols). CYRILLIC
// is taken in code page 866 order, glyph n for code n, for the Cyrillic
// letters. Code 252, a circled C, is drawn here.
//
// The output is the font in its stored record format: bytes per row (1),
// rows (16), extra advance (u16 0), 256 empty index slots of 4 bytes, then
// for every code 1 to 255 the code, the width 8 and 16 row bytes, and a
// final 0.

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr uint32_t ROWS = 16;
constexpr uint32_t FONT_SIZE = 5619;

struct psf_font {
    uint32_t count = 0;
    uint32_t glyph_bytes = 0;
    uint32_t height = 0;
    uint32_t width = 0;
    std::vector<uint8_t> glyphs;
    std::map<uint32_t, uint32_t> by_code_point;  // first glyph for each
};

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "make_sys_font: %s\n", what.c_str());
    std::exit(1);
}

std::vector<uint8_t> read_all(const char* path) {
    gzFile f = gzopen(path, "rb");
    if (!f) fail(std::string(path) + ": cannot open");
    std::vector<uint8_t> out;
    uint8_t buf[4096];
    for (;;) {
        const int n = gzread(f, buf, sizeof buf);
        if (n < 0) fail(std::string(path) + ": cannot read");
        if (n == 0) break;
        out.insert(out.end(), buf, buf + n);
    }
    gzclose(f);
    return out;
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// One UTF-8 sequence from b[at]; moves `at` past it.
uint32_t utf8(const std::vector<uint8_t>& b, size_t& at, size_t end) {
    const uint8_t c = b[at++];
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    uint32_t cp = more == 3 ? c & 0x07 : more == 2 ? c & 0x0F : more == 1 ? c & 0x1F : c;
    while (more-- > 0 && at < end) cp = (cp << 6) | (b[at++] & 0x3F);
    return cp;
}

psf_font load_psf(const char* path) {
    const std::vector<uint8_t> b = read_all(path);
    psf_font f;
    size_t glyphs_at = 0;
    bool has_table = false;
    bool psf2 = false;
    if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) {
        f.count = (b[2] & 0x01) ? 512 : 256;
        has_table = (b[2] & 0x06) != 0;
        f.glyph_bytes = f.height = b[3];
        f.width = 8;
        glyphs_at = 4;
    } else if (b.size() >= 32 && le32(b, 0) == 0x864AB572u) {
        psf2 = true;
        glyphs_at = le32(b, 8);
        has_table = (le32(b, 12) & 1) != 0;
        f.count = le32(b, 16);
        f.glyph_bytes = le32(b, 20);
        f.height = le32(b, 24);
        f.width = le32(b, 28);
    } else {
        fail(std::string(path) + ": not a PSF font");
    }
    if (f.width != 8 || f.height != ROWS || f.glyph_bytes != ROWS) {
        fail(std::string(path) + ": not an 8 x 16 font");
    }
    const size_t table_at = glyphs_at + static_cast<size_t>(f.count) * f.glyph_bytes;
    if (table_at > b.size()) fail(std::string(path) + ": cut short");
    f.glyphs.assign(b.begin() + static_cast<long>(glyphs_at), b.begin() + static_cast<long>(table_at));
    if (!has_table) return f;

    // The Unicode table: for each glyph its code points, then a terminator;
    // sequences of several code points (after a start mark) are skipped.
    size_t at = table_at;
    for (uint32_t g = 0; g < f.count && at < b.size(); ++g) {
        bool in_sequence = false;
        for (;;) {
            if (psf2) {
                if (at >= b.size()) break;
                const uint8_t c = b[at];
                if (c == 0xFF) { ++at; break; }
                if (c == 0xFE) { ++at; in_sequence = true; continue; }
                const uint32_t cp = utf8(b, at, b.size());
                if (!in_sequence) f.by_code_point.emplace(cp, g);
            } else {
                if (at + 2 > b.size()) { at = b.size(); break; }
                const uint32_t u = b[at] | (b[at + 1] << 8);
                at += 2;
                if (u == 0xFFFF) break;
                if (u == 0xFFFE) { in_sequence = true; continue; }
                if (!in_sequence) f.by_code_point.emplace(u, g);
            }
        }
    }
    return f;
}

// The code page 437 pictures and symbols that the layout takes from LATIN,
// by character code.
std::map<uint32_t, uint32_t> latin_layout() {
    std::map<uint32_t, uint32_t> m;
    const uint32_t controls[31] = {
        0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
        0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC,
        0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
    for (uint32_t i = 0; i < 31; ++i) m[1 + i] = controls[i];
    for (uint32_t c = 33; c <= 126; ++c) m[c] = c;
    m[127] = 0x2302;
    const uint32_t boxes[48] = {
        0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
        0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
        0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
        0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580};
    for (uint32_t i = 0; i < 48; ++i) m[176 + i] = boxes[i];
    const uint32_t symbols[12] = {0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321,
                                  0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A};
    for (uint32_t i = 0; i < 12; ++i) m[240 + i] = symbols[i];
    m[253] = 0x00B2;
    m[254] = 0x25A0;
    return m;
}

bool cyrillic_code(uint32_t c) { return (c >= 128 && c <= 175) || (c >= 224 && c <= 239); }

// A circled C in the rows of the capitals (2 to 11); bit 7 is the left.
const uint8_t circled_c[ROWS] = {0x00, 0x00, 0x3C, 0x42, 0x99, 0xA5, 0xA1, 0xA1,
                                 0xA5, 0x99, 0x42, 0x3C, 0x00, 0x00, 0x00, 0x00};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) fail("usage: make_sys_font OUT.cpp LATIN.psf[.gz] CYRILLIC.psf[.gz]");
    const psf_font latin = load_psf(argv[2]);
    const psf_font cyrillic = load_psf(argv[3]);
    if (latin.by_code_point.empty()) fail(std::string(argv[2]) + ": has no Unicode table");
    if (cyrillic.count < 256) fail(std::string(argv[3]) + ": fewer than 256 glyphs");
    const std::map<uint32_t, uint32_t> layout = latin_layout();

    std::vector<uint8_t> font = {1, ROWS, 0, 0};
    font.resize(4 + 256 * 4, 0);
    for (uint32_t code = 1; code <= 255; ++code) {
        uint8_t rows[ROWS] = {};
        if (code == 252) {
            for (uint32_t r = 0; r < ROWS; ++r) rows[r] = circled_c[r];
        } else if (cyrillic_code(code)) {
            for (uint32_t r = 0; r < ROWS; ++r) rows[r] = cyrillic.glyphs[code * ROWS + r];
        } else if (code != 32 && code != 255) {
            const uint32_t cp = layout.at(code);
            const auto it = latin.by_code_point.find(cp);
            if (it == latin.by_code_point.end()) {
                char what[80];
                std::snprintf(what, sizeof what, "%s: no glyph for U+%04X (code %u)", argv[2],
                              cp, code);
                fail(what);
            }
            for (uint32_t r = 0; r < ROWS; ++r) rows[r] = latin.glyphs[it->second * ROWS + r];
        }
        font.push_back(static_cast<uint8_t>(code));
        font.push_back(8);
        font.insert(font.end(), rows, rows + ROWS);
    }
    font.push_back(0);
    if (font.size() != FONT_SIZE) fail("the font came out at the wrong size");

    FILE* out = std::fopen(argv[1], "w");
    if (!out) fail(std::string(argv[1]) + ": cannot write");
    std::fprintf(out,
                 "// The built-in 8 x 16 font, made by make_sys_font from the PC console\n"
                 "// fonts at build time. Do not edit.\n\n"
                 "#include \"video/text.h\"\n\n"
                 "uint8_t sys_font[SYS_FONT_SIZE] = {\n");
    for (size_t i = 0; i < font.size(); ++i) {
        std::fprintf(out, "%s0x%02x,%s", i % 12 == 0 ? "    " : "", font[i],
                     i % 12 == 11 || i + 1 == font.size() ? "\n" : " ");
    }
    std::fprintf(out, "};\n");
    if (std::fclose(out) != 0) fail(std::string(argv[1]) + ": cannot write");
    return 0;
}
