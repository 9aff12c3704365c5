// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/palette.h"

#include <cstdio>
#include <sstream>

#include "platform/common/text.h"

namespace tool {

bool palette_parse(const std::string& text, const std::string& file,
                   palette* out, tool_error* err) {
    const std::vector<text_line> lines = text_lines(text, text_comments::any_hash);
    uint32_t colours = 0;
    for (const text_line& l : lines) {
        const uint32_t number = l.number;
        int values[3];
        int got = 0;
        for (const std::string& word : text_words(l.text)) {
            if (got == 3) return fail(err, file, number, "more than three values on a line");
            long v = 0;
            if (!text_int(word, 0, 63, &v)) {
                return fail(err, file, number, "'" + word + "' is not a value from 0 to 63");
            }
            values[got++] = static_cast<int>(v);
        }
        if (got == 0) continue;
        if (got < 3) return fail(err, file, number, "a colour needs red, green and blue");
        if (colours == 256) return fail(err, file, number, "more than 256 colours");
        for (int c = 0; c < 3; ++c) {
            out->rgb6[colours * 3 + c] = static_cast<uint8_t>(values[c]);
        }
        ++colours;
    }
    if (colours != 256) {
        const uint32_t number = lines.empty() ? 0 : lines.back().number;
        return fail(err, file, number, "the palette has " + std::to_string(colours) +
                                           " colours, it needs 256");
    }
    return true;
}

// Notes follow the index inside the line's comment, so parsing ignores them; a note must not
// contain a line break. The list may be shorter than 256.
std::string palette_text(const palette& p, const std::vector<std::string>& notes) {
    std::ostringstream s;
    s << "# TAV palette: 256 colours, one a line as red green blue, each 0 to 63.\n"
         "# Line order is index order: the first colour is index 0.\n";
    for (int i = 0; i < 256; ++i) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%2d %2d %2d   # %3d", p.rgb6[i * 3],
                      p.rgb6[i * 3 + 1], p.rgb6[i * 3 + 2], i);
        s << buf;
        if (static_cast<size_t>(i) < notes.size() && !notes[i].empty()) s << " " << notes[i];
        s << "\n";
    }
    return s.str();
}

palette palette_from_bytes(const uint8_t* data) {
    palette p;
    // Reads exactly 768 bytes. The mask keeps the low six bits, so 64 becomes 0 and 255 becomes
    // 63.
    for (int i = 0; i < 768; ++i) p.rgb6[i] = data[i] & 63;
    return p;
}

std::vector<uint8_t> palette_rgba(const palette& p, int clear) {
    std::vector<uint8_t> out(1024);
    for (int i = 0; i < 256; ++i) {
        for (int c = 0; c < 3; ++c) out[i * 4 + c] = palette_wide(p.rgb6[i * 3 + c]);
        // The default clear of -1 equals no index, so all entries stay opaque.
        out[i * 4 + 3] = i == clear ? 0 : 255;
    }
    return out;
}

bool palette_match(const palette& p, uint8_t r, uint8_t g, uint8_t b,
                   int prefer, uint8_t* index) {
    const int want[3] = {r, g, b};
    // How far entry i is from the colour, or -1 when beyond the rounding.
    const auto distance = [&](int i) {
        int sum = 0;
        for (int c = 0; c < 3; ++c) {
            const int d = want[c] - palette_wide(p.rgb6[i * 3 + c]);
            // Widened neighbours lie 4 or 5 apart, so two levels can both be within reach. For
            // 128, level 31 widens to 125 (square 9) and level 32 to 130 (square 4); the sum of
            // squares then picks 32.
            if (d < -4 || d > 4) return -1;
            sum += d * d;
        }
        return sum;
    };
    // The preferred entry needs only to be within the rounding; it wins even when another is
    // closer.
    if (prefer >= 0 && prefer < 256 && distance(prefer) >= 0) {
        *index = static_cast<uint8_t>(prefer);
        return true;
    }
    int best = -1;
    int best_distance = 0;
    for (int i = 0; i < 256; ++i) {
        const int d = distance(i);
        // The strict comparison keeps the lowest index among equally close entries, such as
        // duplicate colours.
        if (d >= 0 && (best < 0 || d < best_distance)) {
            best = i;
            best_distance = d;
        }
    }
    // On failure index is left as it was.
    if (best < 0) return false;
    *index = static_cast<uint8_t>(best);
    return true;
}

}  // namespace tool
