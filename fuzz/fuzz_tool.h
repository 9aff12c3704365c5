// SPDX-License-Identifier: GPL-2.0-or-later
// What the targets of tav-tool's readers share: the archive they read an
// entry from, made in memory as rhf_read leaves it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/rhf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// A palette at data offset 0 (a ramp of grey), then the entries in order.
inline tool::rhf_archive fuzz_tool_archive(
    const std::vector<std::pair<std::string, std::string>>& entries) {
    tool::rhf_archive a;
    for (int i = 0; i < 768; ++i) a.data += static_cast<char>(i / 12);
    a.records.push_back({"PALETTE.PAL", 0, 768});
    for (const auto& [name, bytes] : entries) {
        a.records.push_back({name, static_cast<uint32_t>(a.data.size()),
                             static_cast<uint32_t>(bytes.size())});
        a.data += bytes;
    }
    return a;
}
