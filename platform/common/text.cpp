// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/common/text.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace {

// Where the comment of `line` begins under `rule`, or npos.
size_t comment_start(const std::string& line, text_comments rule) {
    switch (rule) {
    case text_comments::any_hash:
        return line.find('#');
    case text_comments::word_hash:
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '#' &&
                (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1])))) {
                return i;
            }
        }
        return std::string::npos;
    case text_comments::line_hash: {
        const size_t first = line.find_first_not_of(" \t\r");
        return first != std::string::npos && line[first] == '#' ? 0 : std::string::npos;
    }
    }
    return std::string::npos;
}

}  // namespace

std::vector<text_line> text_lines(const std::string& text, text_comments rule) {
    std::vector<text_line> out;
    std::istringstream in(text);
    std::string line;
    uint32_t number = 0;
    while (std::getline(in, line)) {
        ++number;
        const size_t hash = comment_start(line, rule);
        if (hash != std::string::npos) line.erase(hash);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back({line, number});
    }
    return out;
}

std::vector<std::string> text_words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

bool text_int(const std::string& s, long min, long max, long* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (*end || v < min || v > max) return false;
    *out = v;
    return true;
}
