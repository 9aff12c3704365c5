// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/vrk_builder.h"

bytes vrk_signature() { return {'V', 'R', 'K', 0}; }

void put_chunk(bytes& b, uint8_t tag, uint8_t arg) {
    b.push_back(tag);
    b.push_back(arg);
}

void put_order(bytes& b, const bytes& entries) {
    // The entry count must fit in the one argument byte, so at most 255 entries.
    put_chunk(b, 'O', static_cast<uint8_t>(entries.size()));
    b.insert(b.end(), entries.begin(), entries.end());
}

void put_instrument(bytes& b, uint8_t number, const vrk_instrument& ins) {
    put_chunk(b, 'I', number);
    // A length set by the caller is stored as is, while the sample bytes written below are still
    // all of `data`.
    put_u32(b, ins.length < 0 ? static_cast<uint32_t>(ins.data.size())
                              : static_cast<uint32_t>(ins.length));
    put_u32(b, ins.loop_start);
    put_u32(b, ins.loop_end);
    put_u32(b, 0xDEADBEEF);  // the data pointer's slot, not read
    put_u16(b, ins.c_freq);
    // This filler puts the volume at byte 32 of the record; with the 3 bytes after it the record
    // is 36 bytes long, and the sample follows directly.
    for (int i = 0; i < 14; ++i) b.push_back(0xA5);
    b.push_back(ins.volume);
    for (int i = 0; i < 3; ++i) b.push_back(0x5A);
    b.insert(b.end(), ins.data.begin(), ins.data.end());
}

void put_pattern(bytes& b, uint8_t number, const bytes& data) {
    put_chunk(b, 'P', number);
    put_u16(b, static_cast<uint16_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
}

void put_end(bytes& b) { put_chunk(b, 0, 0); }

bytes silent_module() {
    bytes b = vrk_signature();
    put_end(b);
    return b;
}

bytes pattern_rows(const std::vector<bytes>& rows) {
    bytes b;
    for (const bytes& row : rows) {
        b.insert(b.end(), row.begin(), row.end());
        b.push_back(0);
    }
    // An empty row is just its zero byte. Three given rows are followed by 61 of these; more than
    // 64 rows are written without being cut.
    for (size_t i = rows.size(); i < 64; ++i) b.push_back(0);
    return b;
}

bytes note_entry(uint8_t channel, uint8_t note, uint8_t instrument) {
    // The top bits say which fields follow: 0x20 a note and instrument, 0x40 a volume, 0x80 an
    // effect with its parameter. The channel is ORed into the rest, so it must stay below 32 to
    // leave those bits alone.
    return {static_cast<uint8_t>(0x20 | channel), note, instrument};
}

bytes volume_entry(uint8_t channel, uint8_t volume) {
    return {static_cast<uint8_t>(0x40 | channel), volume};
}

bytes effect_entry(uint8_t channel, uint8_t effect, uint8_t param) {
    return {static_cast<uint8_t>(0x80 | channel), effect, param};
}

bytes note_effect_entry(uint8_t channel, uint8_t note, uint8_t effect, uint8_t param) {
    // 0xA0 joins the note and effect bits. The note bit brings an instrument byte with it, so a 0
    // holds that place.
    return {static_cast<uint8_t>(0xA0 | channel), note, 0, effect, param};
}

bytes full_entry(uint8_t channel, uint8_t note, uint8_t instrument,
                 uint8_t volume, uint8_t effect, uint8_t param) {
    // All three bits are set and the fields follow in bit order, lowest first; channel 2 starts
    // with 0xE2.
    return {static_cast<uint8_t>(0xE0 | channel), note, instrument, volume, effect, param};
}

bytes operator+(bytes a, const bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

bytes square_sample(uint32_t n, uint32_t half_period, uint8_t amplitude) {
    bytes b(n);
    for (uint32_t i = 0; i < n; ++i) {
        // The test for 0 comes first and so prevents a division by zero. With a half period of 50
        // and amplitude 100, bytes 0 to 49 are 228 and bytes 50 to 99 are 28.
        const bool high = half_period == 0 || (i / half_period) % 2 == 0;
        b[i] = static_cast<uint8_t>(high ? 128 + amplitude : 128 - amplitude);
    }
    return b;
}

bytes build_module(const vrk_song& song) {
    bytes b = vrk_signature();
    // A negative tempo or speed leaves its chunk out altogether; 0 is still written.
    if (song.tempo >= 0) put_chunk(b, 'B', static_cast<uint8_t>(song.tempo));
    if (song.speed >= 0) put_chunk(b, 'S', static_cast<uint8_t>(song.speed));
    put_order(b, song.order);
    for (size_t i = 0; i < song.instruments.size(); ++i) {
        put_instrument(b, static_cast<uint8_t>(i), song.instruments[i]);
    }
    for (size_t i = 0; i < song.patterns.size(); ++i) {
        put_pattern(b, static_cast<uint8_t>(i), song.patterns[i]);
    }
    put_end(b);
    return b;
}
