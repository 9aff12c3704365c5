// Little-endian byte writers and the small archives, images and levels that
// tests, benchmarks and fuzz targets build on the spot. Free of GoogleTest.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using bytes = std::vector<uint8_t>;

void put_u16(bytes& b, uint16_t v);
void put_u32(bytes& b, uint32_t v);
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
// packed end to end in the same order.
bytes build_archive(const std::vector<archive_item>& items,
                    const archive_layout& layout = {});

// A run-length image: `rows` rows, each one fill run of `width` pixels of
// `colour` (width 1 to 128).
bytes solid_image(uint16_t width, uint16_t height, uint8_t colour);
// A 768-byte palette of 6-bit triples: index i is (i & 63, (i >> 2) & 63, 63 - (i & 63)).
bytes test_palette();
// A level with no waves, one run-length tile "T0" and one layer of `rows`
// rows of tile 0.
bytes minimal_level(uint16_t rows = 10);
// What a start-up needs to reach the frame loop: palette first, the level
// and its tile.
std::vector<archive_item> minimal_game();
