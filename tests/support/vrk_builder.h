// SPDX-License-Identifier: GPL-2.0-or-later
// Music modules built on the spot, for the loader, the sequencer, whole
// renders and the fuzz targets. Free of the test framework, like bytes.h.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/bytes.h"

// One instrument chunk. `data` is the sample bytes stored after the record;
// `length` defaults to its size.
struct vrk_instrument {
    bytes data;
    uint32_t loop_start = 0;
    uint32_t loop_end = 0;
    uint16_t c_freq = 8363;
    uint8_t volume = 64;
    int64_t length = -1;  // stored value
};

// The signature "VRK" and its zero byte.
bytes vrk_signature();
void put_chunk(bytes& b, uint8_t tag, uint8_t arg);
void put_order(bytes& b, const bytes& entries);
void put_instrument(bytes& b, uint8_t number, const vrk_instrument& ins);
void put_pattern(bytes& b, uint8_t number, const bytes& data);
void put_end(bytes& b);

// The signature and the end header: a module that plays silence.
bytes silent_module();

// Pattern data from rows of channel entries (each row's zero byte is
// added), padded with empty rows to 64.
bytes pattern_rows(const std::vector<bytes>& rows);
// Channel entries: a note with an instrument, a volume, an effect, a note
// without an instrument with an effect, or all three at once.
bytes note_entry(uint8_t channel, uint8_t note, uint8_t instrument);
bytes volume_entry(uint8_t channel, uint8_t volume);
bytes effect_entry(uint8_t channel, uint8_t effect, uint8_t param);
bytes note_effect_entry(uint8_t channel, uint8_t note, uint8_t effect, uint8_t param);
bytes full_entry(uint8_t channel, uint8_t note, uint8_t instrument,
                 uint8_t volume, uint8_t effect, uint8_t param);
bytes operator+(bytes a, const bytes& b);

// A sample of n bytes: a square wave of the given half period (bytes at 128
// + amplitude and 128 - amplitude), or a constant level with half_period 0.
bytes square_sample(uint32_t n, uint32_t half_period, uint8_t amplitude = 100);

// A module from its parts: patterns 0, 1, ... in this order, the order
// list, instruments 0, 1, ..., and the song's speed and tempo when given.
struct vrk_song {
    std::vector<bytes> patterns;
    bytes order = {0};
    std::vector<vrk_instrument> instruments = {vrk_instrument{square_sample(4000, 50)}};
    int speed = -1;
    int tempo = -1;
};
bytes build_module(const vrk_song& song);
