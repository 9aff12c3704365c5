/*
 * Builds game files in memory: an archive from named items, and the small palette, level and image
 * that go into one. The word and string writers append to the caller's buffer, and the other
 * functions are made of them. minimal_game returns items, which build_archive turns into the bytes
 * of a file. No state is kept between calls.
 */
#include "tests/support/archive_writer.h"

void put_u16(bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void put_u32(bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A string that fills the width gets no closing zero; "T0" in 8 bytes gets six.
void put_str(bytes& b, const std::string& s, size_t width) {
    for (size_t i = 0; i < width; ++i) {
        b.push_back(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
    }
}

bytes build_archive(const std::vector<archive_item>& items,
                    const archive_layout& layout) {
    std::vector<uint32_t> offsets;
    uint32_t total = 0;
    for (const archive_item& it : items) {
        offsets.push_back(total);
        total += static_cast<uint32_t>(it.data.size());
    }
    bytes data;
    for (const archive_item& it : items) {
        data.insert(data.end(), it.data.begin(), it.data.end());
    }
    // Only the first two offsets change. Later items still start after the same two sizes: with
    // sizes 10, 20 and 5 the offsets go from 0, 10, 30 to 20, 0, 30.
    if (layout.swap_first_two_offsets && items.size() >= 2) {
        // Store item 1's data first in the data area, then item 0's.
        data.clear();
        data.insert(data.end(), items[1].data.begin(), items[1].data.end());
        data.insert(data.end(), items[0].data.begin(), items[0].data.end());
        for (size_t i = 2; i < items.size(); ++i) {
            data.insert(data.end(), items[i].data.begin(), items[i].data.end());
        }
        offsets[1] = 0;
        offsets[0] = static_cast<uint32_t>(items[1].data.size());
    }
    // The fixed header is 6 + 2 + 2 + 2 + 4 + 4 = 20 bytes, so two records of 48 put the data at
    // 116. Item offsets count from there, not from the start of the file.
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
        // The fields above take 16 + 32 = 48 bytes, so record_size must be at least that; the
        // filler makes up the rest.
        for (uint16_t k = 48; k < layout.record_size; ++k) out.push_back(0x5A);
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

bytes solid_image(uint16_t width, uint16_t height, uint8_t colour) {
    bytes b;
    put_u16(b, width);
    put_u16(b, height);
    for (uint16_t y = 0; y < height; ++y) {
        // The run length is stored as its negative in one byte: width 128 gives 128 and width 1
        // gives 255, hence the range of 1 to 128.
        b.push_back(static_cast<uint8_t>(256 - width));
        b.push_back(colour);
        b.push_back(0);
        b.push_back(0);
    }
    return b;
}

bytes test_palette() {
    bytes b;
    for (int i = 0; i < 256; ++i) {
        b.push_back(static_cast<uint8_t>(i & 63));
        b.push_back(static_cast<uint8_t>((i >> 2) & 63));
        b.push_back(static_cast<uint8_t>(63 - (i & 63)));
    }
    return b;
}

bytes minimal_level(uint16_t rows) {
    bytes b;
    put_u16(b, 5);  // no wave records
    put_u16(b, 1);  // one tile
    put_str(b, "T0", 8);
    put_u16(b, 1);  // kept in run-length form
    put_u16(b, 1);  // one layer
    put_u16(b, rows);
    // A row is five zero words, 20 bytes, so the default 10 rows take 200 bytes.
    for (uint32_t i = 0; i < rows * 5u; ++i) put_u32(b, 0);
    return b;
}

std::vector<archive_item> minimal_game() {
    return {{"PALETTE.PAL", test_palette()},
            {"LEVEL.YAT", minimal_level()},
            {"T0.HPX", solid_image(128, 128, 3)}};
}
