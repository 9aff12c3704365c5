// The input script of tav-headless: one event a line, "K EVENT [ARGS]".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

struct script_event {
    uint32_t pass;
    plat_msg msg;
};

// Parses the whole script. On a malformed line returns false with `error`
// saying which line and what is wrong.
bool parse_script(const std::string& text, std::vector<script_event>* out,
                  std::string* error);
