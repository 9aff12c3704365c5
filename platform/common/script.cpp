// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/common/script.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "platform/common/keys.h"
#include "platform/common/stdio_file.h"
#include "platform/common/text.h"

namespace {

bool read_number(std::istringstream& in, uint32_t max, uint32_t* out) {
    long long v;
    if (!(in >> v) || v < 0 || v > static_cast<long long>(max)) return false;
    *out = static_cast<uint32_t>(v);
    return true;
}

bool read_hash(std::istringstream& in, uint64_t* out) {
    std::string word;
    if (!(in >> word) || word.size() != 16) return false;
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
bool read_key(std::istringstream& in, script_key* out) {
    std::string spec;
    if (!(in >> spec)) return false;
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
    std::istringstream in(comment);
    std::string hash, name, version, kind;
    if (in >> hash >> name >> version >> kind && hash == "#" && name == "TAV" &&
        kind == "recording") {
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
    std::istringstream in(comment);
    std::string hash, word;
    if (!(in >> hash >> word) || hash != "#") return;
    if (word == "data" && out->data.empty()) {
        std::string rest;
        std::getline(in, rest);
        const size_t start = rest.find_first_not_of(" \t");
        const size_t end = rest.find_last_not_of(" \t\r");
        if (start != std::string::npos) out->data = rest.substr(start, end - start + 1);
        return;
    }
    std::string passes;
    long n = 0;
    if (out->passes == 0 && in >> passes && (passes == "passes:" || passes == "passes") &&
        text_int(word, 1, 0x7FFFFFFF, &n)) {
        out->passes = static_cast<uint32_t>(n);
    }
}

}  // namespace

bool parse_script(const std::string& text, script* out, std::string* error) {
    {
        std::istringstream raw(text);
        std::string line;
        while (std::getline(raw, line)) {
            const size_t start = line.find_first_not_of(" \t\r");
            if (start != std::string::npos && line[start] == '#') {
                read_head(line.substr(start), out);
            }
        }
    }
    uint32_t last_pass = 0, last_pass_line = 0;
    uint32_t last_check = 0, last_ticks = 0;
    for (const text_line& line : text_lines(text, text_comments::line_hash)) {
        if (line.text.find_first_not_of(" \t\r") == std::string::npos) continue;
        const uint32_t number = line.number;
        std::istringstream in(line.text);
        uint32_t pass = 0;
        std::string event;
        auto fail = [&](const std::string& what) {
            *error = "line " + std::to_string(number) + ": " + what;
            return false;
        };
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
        if (!(in >> event)) return fail("expected an event after the pass");
        plat_msg msg{};
        script_key key{};
        const bool is_key = event == "key";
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
            msg = message(WM_MOUSEMOVE, 0, (y << 16) | x);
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
            if (!read_number(in, 0xFFFF, &n)) return fail("ticks needs a count from 0 to 65535");
            if (pass == last_ticks) return fail("a second ticks line for pass " + std::to_string(pass));
            last_ticks = pass;
            out->ticks.push_back(script_ticks{pass, n});
        } else if (event == "check") {
            uint64_t hash = 0;
            if (!read_hash(in, &hash)) return fail("check needs a hash of 16 hex digits");
            if (pass == last_check) return fail("a second check for pass " + std::to_string(pass));
            last_check = pass;
            out->checks.push_back(script_check{pass, hash});
        } else {
            return fail("unknown event '" + event + "'");
        }
        std::string rest;
        if (in >> rest) return fail("unexpected '" + rest + "' at the end");
        if (event != "ticks" && event != "check") {
            out->events.push_back(script_event{pass, msg, is_key, key});
        }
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

bool read_script_file(const char* path, script* out, std::string* error) {
    std::FILE* in = stdio_file_open(path);
    if (!in) {
        *error = "cannot read";
        return false;
    }
    std::string text;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) text.append(chunk, n);
    std::fclose(in);
    return parse_script(text, out, error);
}
