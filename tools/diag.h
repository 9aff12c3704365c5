// SPDX-License-Identifier: GPL-2.0-or-later
// How the content tools report bad input: the file, the line when there is
// one, and what is wrong.
#pragma once

#include <cstdint>
#include <string>

namespace tool {

struct tool_error {
    std::string file;
    uint32_t line = 0;  // 0: the fault has no line (binary or image input)
    std::string what;
};

// "file:line: what", or "file: what" without a line.
std::string error_text(const tool_error& e);

// Fills `err` and returns false, so that parsers can `return fail(...)`.
bool fail(tool_error* err, const std::string& file, uint32_t line,
          const std::string& what);

// The whole file as bytes; false with an error when it cannot be read, or
// when it is longer than `max` bytes (then "larger than `limit`", told
// before anything is read).
bool read_whole_file(const std::string& path, std::string* out, tool_error* err,
                     uint64_t max = UINT64_MAX, const char* limit = nullptr);
bool write_whole_file(const std::string& path, const std::string& data,
                      tool_error* err);

}  // namespace tool
