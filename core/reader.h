// SPDX-License-Identifier: GPL-2.0-or-later
// A bounded little-endian reader over a byte span, for everything the game
// reads from files. A read past the end yields zeros and sets a sticky
// flag, so a loader can make many reads and test once.
#pragma once

#include <cstdint>
#include <cstring>

struct byte_reader {
    const uint8_t* data;
    uint32_t size;
    uint32_t pos;
    bool failed;
};

inline byte_reader reader_over(const uint8_t* data, uint32_t size) {
    return byte_reader{data, size, 0, false};
}

inline uint32_t reader_left(const byte_reader& r) { return r.size - r.pos; }

// True when n more bytes are there; otherwise marks the reader failed.
inline bool reader_has(byte_reader& r, uint32_t n) {
    if (r.failed || n > r.size - r.pos) {
        r.failed = true;
        return false;
    }
    return true;
}

inline uint8_t read_u8(byte_reader& r) {
    if (!reader_has(r, 1)) return 0;
    return r.data[r.pos++];
}

inline uint16_t read_u16(byte_reader& r) {
    if (!reader_has(r, 2)) return 0;
    const uint8_t* p = r.data + r.pos;
    r.pos += 2;
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t read_u32(byte_reader& r) {
    if (!reader_has(r, 4)) return 0;
    const uint8_t* p = r.data + r.pos;
    r.pos += 4;
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Copies n bytes out, or zeros and the failed flag when they are not there.
inline void read_bytes(byte_reader& r, void* out, uint32_t n) {
    if (!reader_has(r, n)) {
        std::memset(out, 0, n);
        return;
    }
    std::memcpy(out, r.data + r.pos, n);
    r.pos += n;
}

// A pointer to the next n bytes, skipped over; null when they are not there.
inline const uint8_t* read_span(byte_reader& r, uint32_t n) {
    if (!reader_has(r, n)) return nullptr;
    const uint8_t* p = r.data + r.pos;
    r.pos += n;
    return p;
}

// Little-endian words at a pointer that the caller has already bounded.
inline uint16_t le_u16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t le_u32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

inline void put_le16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

inline void put_le32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
