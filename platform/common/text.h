// SPDX-License-Identifier: GPL-2.0-or-later
// Text as our programs read it: taken line by line with the comments cut
// off, and the words and numbers on a line. The tools read their sources,
// scores and manifests with it, and tav-headless its input script; it
// includes nothing of the game, and lives down here so that the platform's
// programs may use it as well as the tools above them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct text_line {
    std::string text;     // without its comment and a '\r' at its end
    uint32_t number = 0;  // from 1
};

// Where a '#' starts a comment, which runs to the end of the line.
enum class text_comments : uint8_t {
    any_hash,   // at any '#'
    word_hash,  // at a '#' that begins a word, so that notes such as C#4 keep theirs
    line_hash,  // only on a line whose first mark is '#': the whole line
};

// Every line of `text`, the empty ones and the comments too, so that the
// last line's number is the count of lines. The '#' rule is the sound
// descriptions' and the scores' unless told.
std::vector<text_line> text_lines(const std::string& text,
                                  text_comments rule = text_comments::word_hash);

// The words of a line, split at blanks.
std::vector<std::string> text_words(const std::string& line);

// A decimal integer from min to max that is the whole of `s` (a sign is
// allowed).
bool text_int(const std::string& s, long min, long max, long* out);
