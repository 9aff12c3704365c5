// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/common/script.h"

#include <cctype>
#include <cstring>

#include "platform/common/keys.h"
#include "platform/common/recorder.h"
#include "platform/common/stdio_file.h"

namespace {

// What a line or a comment holds, safe to show on a terminal: each byte
// outside 32..126 as \xHH, as the game shows the names it reads.
std::string shown(const std::string& s) {
    std::string out;
    for (const char ch : s) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 32 && c <= 126) {
            out += ch;
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The words of a line, split at blanks, up to a comment: a word that
// begins with '#' starts one, to the end of the line. A key's name is
// taken whatever it is, so that "key #" presses '#'.
struct words {
    const std::string& line;
    size_t at = 0;
    bool next(std::string* out) { return take(out, false); }
    bool next_any(std::string* out) { return take(out, true); }
    bool take(std::string* out, bool any) {
        while (at < line.size() && blank(line[at])) ++at;
        if (at == line.size() || (!any && line[at] == '#')) return false;
        const size_t start = at;
        while (at < line.size() && !blank(line[at])) ++at;
        *out = line.substr(start, at - start);
        return true;
    }
    // Where the comment starts, once next() has given false; npos without one.
    size_t comment() const { return at < line.size() && line[at] == '#' ? at : std::string::npos; }
};

// A decimal count from 0 to max, all of the next word.
bool read_number(words& in, uint32_t max, uint32_t* out) {
    std::string w;
    if (!in.next(&w)) return false;
    size_t i = w[0] == '+' ? 1 : 0;
    if (i == w.size()) return false;
    uint64_t v = 0;
    for (; i < w.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(w[i]))) return false;
        v = v * 10 + static_cast<uint64_t>(w[i] - '0');
        if (v > max) return false;
    }
    *out = static_cast<uint32_t>(v);
    return true;
}

bool read_hash(words& in, uint64_t* out) {
    std::string word;
    if (!in.next(&word) || word.size() != 16) return false;
    uint64_t v = 0;
    for (char c : word) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        v = (v << 4) | static_cast<uint64_t>(std::isdigit(static_cast<unsigned char>(c))
                                                 ? c - '0'
                                                 : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
    }
    *out = v;
    return true;
}

// "ctrl+[" gives '[' with Ctrl; "altgr+q" 'q' with AltGr.
bool read_key(words& in, script_key* out) {
    std::string spec;
    if (!in.next_any(&spec)) return false;
    *out = script_key{KEY_CHARACTER, 0, 0};
    const std::pair<const char*, uint8_t> prefixes[] = {
        {"ctrl+", KEY_CTRL}, {"alt+", KEY_ALT}, {"altgr+", KEY_ALT_GR}, {"meta+", KEY_META}};
    for (bool found = true; found;) {
        found = false;
        for (const auto& [prefix, mod] : prefixes) {
            const size_t n = std::strlen(prefix);
            if (spec.size() > n && spec.compare(0, n, prefix) == 0) {
                out->mods |= mod;
                spec.erase(0, n);
                found = true;
            }
        }
    }
    const std::pair<const char*, key_name> named[] = {
        {"escape", KEY_ESCAPE}, {"enter", KEY_ENTER}, {"backspace", KEY_BACKSPACE}, {"tab", KEY_TAB}};
    for (const auto& [name, key] : named) {
        if (spec == name) {
            out->name = key;
            return true;
        }
    }
    if (spec.size() != 1 || spec[0] <= ' ' || spec[0] > '~') return false;
    out->character = static_cast<unsigned char>(spec[0]);
    return true;
}

// "# TAV 0.1.0 recording of ..." gives "0.1.0".
std::string recording_version(const std::string& comment) {
    words in{comment};
    std::string hash, name, version, kind;
    if (in.next_any(&hash) && in.next_any(&name) && in.next_any(&version) &&
        in.next_any(&kind) &&
        hash == "#" && name == "TAV" && kind == "recording") {
        return version;
    }
    return "";
}

plat_msg message(uint32_t kind, uint32_t wparam = 0, uint32_t lparam = 0) {
    // The quit message belongs to no window, as the system posts it.
    return plat_msg{kind == WM_QUIT ? 0u : 1u, kind, wparam, lparam};
}

// The comments of a recording's head: its version, its data files and its
// length, each from the first comment that gives it.
void read_head(const std::string& comment, script* out) {
    if (out->version.empty()) out->version = recording_version(comment);
    words in{comment};
    std::string hash, word;
    if (!in.next_any(&hash) || !in.next_any(&word) || hash != "#") return;
    if (word == "data") {
        if (!out->data.empty()) return;
        const size_t start = comment.find_first_not_of(" \t", in.at);
        const size_t end = comment.find_last_not_of(" \t\r");
        if (start != std::string::npos) out->data = comment.substr(start, end - start + 1);
        return;
    }
    std::string passes;
    uint32_t n = 0;
    words count{word};
    if (out->passes == 0 && in.next_any(&passes) &&
        (passes == "passes:" || passes == "passes") &&
        read_number(count, 0x7FFFFFFF, &n) && n > 0) {
        out->passes = n;
    }
}

}  // namespace

std::string script_shown(const std::string& text) { return shown(text); }

bool script_reader::line(std::string text, std::string* error) {
    ++number;
    bytes += text.size() + 1;
    auto fail = [&](const std::string& what) {
        *error = "line " + std::to_string(number) + ": " + what;
        return false;
    };
    if (bytes > SCRIPT_MAX_BYTES) {
        return fail("the script goes on past " + std::to_string(SCRIPT_MAX_BYTES >> 20) +
                    " MiB, longer than any game");
    }
    // A byte-order mark, as some editors put at the start of a UTF-8 file.
    if (number == 1 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    words in{text};
    uint32_t pass = 0;
    {
        words probe{text};
        std::string first;
        if (!probe.next(&first)) {
            // Empty, or a comment alone: those of a recording's head
            // give its version, data and length.
            const size_t hash = probe.comment();
            if (hash != std::string::npos) read_head(text.substr(hash), out);
            return true;
        }
    }
    if (!read_number(in, UINT32_MAX, &pass) || pass == 0) {
        return fail("expected a pass number from 1");
    }
    if (pass < last_pass) {
        return fail("pass " + std::to_string(pass) + " after pass " +
                    std::to_string(last_pass) + " of line " +
                    std::to_string(last_pass_line) + ": the passes must not go back");
    }
    last_pass = pass;
    last_pass_line = number;
    std::string event;
    if (!in.next(&event)) return fail("expected an event after the pass");
    plat_msg msg{};
    script_key key{};
    const bool is_key = event == "key";
    bool is_event = true;
    if (is_key) {
        if (!read_key(in, &key)) {
            return fail("key needs [ctrl+][alt+][altgr+][meta+] and escape, enter, "
                        "backspace, tab or one character");
        }
    } else if (event == "move") {
        uint32_t x = 0, y = 0;
        if (!read_number(in, 0xFFFF, &x) || !read_number(in, 0xFFFF, &y)) {
            return fail("move needs X and Y from 0 to 65535");
        }
        msg = message(WM_MOUSEMOVE, 0, ((y & 0xFFFF) << 16) | (x & 0xFFFF));
    } else if (event == "down") {
        msg = message(WM_LBUTTONDOWN);
    } else if (event == "up") {
        msg = message(WM_LBUTTONUP);
    } else if (event == "rdown") {
        msg = message(WM_RBUTTONDOWN);
    } else if (event == "rup") {
        msg = message(WM_RBUTTONUP);
    } else if (event == "char") {
        uint32_t c = 0;
        if (!read_number(in, 0xFFFF, &c)) return fail("char needs a code");
        msg = message(WM_CHAR, c);
    } else if (event == "quit") {
        msg = message(WM_QUIT);
    } else if (event == "ticks") {
        uint32_t n = 0;
        // No real clock owes a pass more than a second's worth, and so no
        // recording holds more.
        if (!read_number(in, RECORDER_MAX_TICKS, &n)) {
            return fail("ticks needs a count from 0 to " + std::to_string(RECORDER_MAX_TICKS));
        }
        if (pass == last_ticks) return fail("a second ticks line for pass " + std::to_string(pass));
        last_ticks = pass;
        out->ticks.push_back(script_ticks{pass, n});
        is_event = false;
    } else if (event == "check") {
        uint64_t h = 0;
        if (!read_hash(in, &h)) return fail("check needs a hash of 16 hex digits");
        if (pass == last_check) return fail("a second check for pass " + std::to_string(pass));
        last_check = pass;
        out->checks.push_back(script_check{pass, h});
        is_event = false;
    } else {
        return fail("unknown event '" + shown(event) + "'");
    }
    std::string rest;
    if (in.next(&rest)) return fail("unexpected '" + shown(rest) + "' at the end");
    if (is_event) out->events.push_back(script_event{pass, msg, is_key, key});
    return true;
}

bool parse_script(const std::string& text, script* out, std::string* error) {
    script_reader reader{out};
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (!reader.line(text.substr(start, end - start), error)) return false;
        start = end + 1;
    }
    return true;
}

bool parse_script(const std::string& text, std::vector<script_event>* out,
                  std::string* error) {
    script s;
    if (!parse_script(text, &s, error)) return false;
    out->insert(out->end(), s.events.begin(), s.events.end());
    return true;
}

bool parse_script_file(std::FILE* in, script* out, std::string* error) {
    script_reader reader{out};
    std::string line;
    char chunk[1 << 16];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) {
        size_t start = 0;
        for (;;) {
            const void* nl = std::memchr(chunk + start, '\n', n - start);
            if (!nl) {
                line.append(chunk + start, n - start);
                break;
            }
            const size_t end = static_cast<size_t>(static_cast<const char*>(nl) - chunk);
            line.append(chunk + start, end - start);
            if (!reader.line(line, error)) return false;
            line.clear();
            start = end + 1;
        }
        // A line that never ends is refused at the size cap, not held.
        if (line.size() > SCRIPT_MAX_BYTES) return reader.line(line, error);
    }
    if (std::ferror(in)) {
        *error = "cannot be read to its end";
        return false;
    }
    return line.empty() || reader.line(line, error);
}

bool read_script_file(const char* path, script* out, std::string* error) {
    std::FILE* in = stdio_file_open(path);
    if (!in) {
        *error = "cannot read";
        return false;
    }
    const bool ok = parse_script_file(in, out, error);
    std::fclose(in);
    return ok;
}
