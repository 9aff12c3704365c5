// SPDX-License-Identifier: GPL-2.0-or-later
// The input script of tav-headless: one event a line, "K EVENT [ARGS]",
// with the passes K in order. A recording (platform/common/recorder.h) is
// such a script, with two more kinds of line: "K ticks N", the clock's
// ticks in pass K where they were not one, and "K check HASH", the game's
// checkpoint hash at the end of pass K, 16 hex digits. Its first comment,
// "# TAV VERSION recording of DATE", names the version that recorded it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

struct script_event {
    uint32_t pass;
    plat_msg msg;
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
};

// Parses the whole script. On a malformed line returns false with `error`
// saying which line and what is wrong.
bool parse_script(const std::string& text, script* out, std::string* error);
// The same, keeping only the events.
bool parse_script(const std::string& text, std::vector<script_event>* out,
                  std::string* error);
