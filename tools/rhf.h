// SPDX-License-Identifier: GPL-2.0-or-later
// The archive "nur.rhf": written from entries, read back with every field
// checked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/diag.h"

namespace tool {

struct rhf_item {
    std::string name;  // 1 to 31 characters
    std::string data;  // at least one byte: the game refuses empty entries
};

// Header, directory of 48-byte records, then the data packed in directory
// order, so the first item lies at data offset 0. False when a name is
// empty, too long or used twice, or an item is empty.
bool rhf_write(const std::vector<rhf_item>& items, std::string* out, tool_error* err,
               const std::string& file);

// The most data the game loads from an archive.
constexpr uint64_t RHF_MAX_DATA = uint64_t(256) << 20;

struct rhf_record {
    std::string name;
    uint32_t offset = 0;  // from the start of the data area
    uint32_t size = 0;
};

struct rhf_archive {
    std::vector<rhf_record> records;  // in directory order
    std::string data;                 // the data area
    const rhf_record* find(const std::string& name) const;
    const uint8_t* bytes(const rhf_record& r) const {
        return reinterpret_cast<const uint8_t*>(data.data()) + r.offset;
    }
};

// Reads an archive as the game would, refusing anything it would refuse or
// could misread.
bool rhf_read(const std::string& file_bytes, const std::string& file,
              rhf_archive* out, tool_error* err);
bool rhf_load_file(const std::string& path, rhf_archive* out, tool_error* err);

}  // namespace tool
