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
// it holds. Recordings older than those lines play all the same. The SDL
// game, the page and tav-headless all read recordings with this reader.
// A word that begins with '#' starts a comment, on a line of its own or
// after an event ("key #" presses '#'), and a UTF-8 byte-order mark at the
// start is passed over.
//
// A script is read line by line, keeping only what it holds (a few bytes
// an event), and may be at most SCRIPT_MAX_BYTES long.
#pragma once

#include <cstdint>
#include <cstdio>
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

// Longer than any game played: a move in every pass, 62.5 passes a second,
// takes some 4.7 MiB an hour.
constexpr uint64_t SCRIPT_MAX_BYTES = uint64_t{32} << 20;

// Takes a script a line at a time, each without its line break.
struct script_reader {
    script* out;
    uint32_t number = 0;  // of the last line, from 1
    uint64_t bytes = 0;
    uint32_t last_pass = 0, last_pass_line = 0;
    uint32_t last_check = 0, last_ticks = 0;
    // False on a malformed line, with `error` saying which and what is wrong.
    bool line(std::string text, std::string* error);
};

// Parses the whole script. On a malformed line returns false with `error`
// saying which line and what is wrong.
bool parse_script(const std::string& text, script* out, std::string* error);
// The same, keeping only the events.
bool parse_script(const std::string& text, std::vector<script_event>* out,
                  std::string* error);
// The same, read from `in` to its end.
bool parse_script_file(std::FILE* in, script* out, std::string* error);
// The file `path`, read and parsed; false with `error` saying "cannot read"
// or which line and what is wrong.
bool read_script_file(const char* path, script* out, std::string* error);
// Text from a script (a word of a line, a version) safe to show on a
// terminal: each byte outside 32..126 as \xHH.
std::string script_shown(const std::string& text);
