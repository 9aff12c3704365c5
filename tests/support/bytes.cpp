// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/bytes.h"

#include <fstream>
#include <iterator>

void put_u16(bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void put_u32(bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void put_str(bytes& b, const std::string& s, size_t width) {
    for (size_t i = 0; i < width; ++i) {
        b.push_back(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
    }
}

bytes build_archive(const std::vector<archive_item>& items,
                    const archive_layout& layout) {
    // Pointers into items give the data its own order while the directory keeps that of the
    // caller.
    std::vector<const archive_item*> order;
    for (const archive_item& it : items) order.push_back(&it);
    if (layout.swap_first_two_offsets && items.size() >= 2) {
        // Item 1's data comes first in the data area, then item 0's.
        std::swap(order[0], order[1]);
    }
    bytes data;
    std::vector<uint32_t> offsets(items.size());
    for (const archive_item* it : order) {
        // Subtracting the start of items turns the pointer back into the directory index. With
        // sizes 10 and 20 swapped, item 1 gets offset 0 and item 0 gets 20.
        offsets[static_cast<size_t>(it - items.data())] = static_cast<uint32_t>(data.size());
        data.insert(data.end(), it->data.begin(), it->data.end());
    }
    const uint32_t base = 20 + static_cast<uint32_t>(items.size()) * layout.record_size;
    bytes out;
    put_str(out, "RHF32", 6);
    put_u16(out, 0xBEEF);  // reserved
    put_u16(out, static_cast<uint16_t>(items.size()));
    put_u16(out, layout.record_size);
    put_u32(out, base);
    put_u32(out, 0xDEADBEEF);  // reserved
    for (size_t i = 0; i < items.size(); ++i) {
        put_u32(out, 0x11111111);
        put_u32(out, offsets[i]);
        put_u32(out, 0x22222222);
        put_u32(out, static_cast<uint32_t>(items[i].data.size()));
        put_str(out, items[i].name, 32);
        for (uint16_t k = 48; k < layout.record_size; ++k) out.push_back(0x5A);
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Replaces a file that is already there. Failure is not reported to the caller.
void write_file(const std::string& path, const bytes& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
}

// A file that cannot be opened gives an empty result, just like an empty file.
bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return bytes((std::istreambuf_iterator<char>(in)),
                 std::istreambuf_iterator<char>());
}
