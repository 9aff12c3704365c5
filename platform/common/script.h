// SPDX-License-Identifier: GPL-2.0-or-later
// The input script of tav-headless: one event a line, "K EVENT [ARGS]",
// with the passes K in order. "K key NAME" presses a key, NAME being
// escape, enter, backspace, tab or one character, after any of ctrl+,
// alt+ (the left Alt), altgr+ and meta+; it types what it would on the
// keyboard the game was made for. A recording (platform/common/recorder.h) is
// such a script, with two more kinds of line: "K ticks N", the clock's
// ticks in pass K where they were not one, and "K check HASH", the game's
// checkpoint hash at the end of pass K, 16 hex digits. Its first comment,
// "# TAV VERSION recording of DATE", names the version that recorded it;
// "# data nur.rhf HASH output.vrk HASH" the data files it was played with
// (platform/common/replay_checks.h), and "# N passes: ..." how many passes
// it holds. Recordings older than those two lines play all the same.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

// A key pressed, as a keyboard reports it (platform/common/keys.h): what it
// types is common/'s to say, as on SDL and in the page.
struct script_key {
    uint8_t name;  // a key_name
    uint32_t character;
    uint8_t mods;
};

struct script_event {
    uint32_t pass;
    plat_msg msg;
    bool is_key = false;  // then `key` stands in place of `msg`
    script_key key{};
};

struct script_ticks {
    uint32_t pass;
    uint32_t ticks;
};

struct script_check {
    uint32_t pass;
    uint64_t hash;
};

struct script {
    std::vector<script_event> events;
    std::vector<script_ticks> ticks;
    std::vector<script_check> checks;
    std::string version;  // of the recording comment; empty without one
    std::string data;     // after "# data ": the data files' hashes; empty without
    uint32_t passes = 0;  // of the "# N passes" comment; 0 without one
};

// Parses the whole script. On a malformed line returns false with `error`
// saying which line and what is wrong.
bool parse_script(const std::string& text, script* out, std::string* error);
// The file `path`, read and parsed; false with `error` saying "cannot read"
// or which line and what is wrong.
bool read_script_file(const char* path, script* out, std::string* error);
// The same, keeping only the events.
bool parse_script(const std::string& text, std::vector<script_event>* out,
                  std::string* error);
