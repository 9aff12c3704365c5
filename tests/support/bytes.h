// SPDX-License-Identifier: GPL-2.0-or-later
// The byte writer and the archive writer that every test, fuzz target and
// benchmark builds its files with. Free of the test framework: the library
// tav_test_builders holds this, the images and the levels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using bytes = std::vector<uint8_t>;

// Little-endian words appended to a buffer, as every file of the game has them.
void put_u16(bytes& b, uint16_t v);
void put_u32(bytes& b, uint32_t v);
// A name in a field of `width` bytes: cut to the width, padded with zeros.
void put_str(bytes& b, const std::string& s, size_t width);

struct archive_item {
    std::string name;
    bytes data;
};

// Options for the archive writer, defaulting to a well-formed file.
struct archive_layout {
    uint16_t record_size = 48;
    bool swap_first_two_offsets = false;  // data order differs from directory
};

// An "RHF32" archive holding the items in directory order, their data
// packed end to end in the same order. The reserved fields hold patterns
// that the game must not read.
bytes build_archive(const std::vector<archive_item>& items,
                    const archive_layout& layout = {});

void write_file(const std::string& path, const bytes& data);
bytes read_file(const std::string& path);
