// SPDX-License-Identifier: GPL-2.0-or-later
// The music module "output.vrk": its chunks as bytes, and its text form, a
// score written like a tracker's pattern list.
//
// The score, one statement a line (a '#' that begins a word starts a
// comment), in the order in which the chunks are written:
//
//   tempo 125                 the "B" chunk
//   speed 6                   the "S" chunk (ticks per row)
//   order intro main main     the "O" chunk: pattern names or numbers
//   instrument 1 kick         an "I" chunk for instrument 1 (rows name
//     volume 64               instruments 1 to 64); its default volume,
//     cfreq 22050             the rate that plays C-4 (default: its rate),
//     ...                     and its sound, in the lines of tools/sfx.h
//                             (a `loop` makes it sustain), or as bytes:
//     loop 100 2000           `loop START END` as stored and
//     data 80 81 7F ...       `data` lines of hexadecimal sample bytes
//   pattern intro [NUMBER]    a "P" chunk: 64 rows
//     channels 0 1 2 3        the channels of the columns below
//     00 | C-4 01 64 ... | --- .. .. 40F | ... 02 .. ... | ^^^ .. .. ...
//     04 raw E3 45 02 30 04 0F
//   empty 5                   a chunk header 0 with a nonzero argument
//   tail 00 01                bytes after the end header
//
// A row line is its number (00 to 63; rows not given are empty) and one
// cell per channel: NOTE INSTRUMENT VOLUME EFFECT.
//   NOTE        C-4, C#4 ... B-8 (octaves 0 to 8); ^^^ cuts the note;
//               --- a note byte 0; x96 any other byte, in hexadecimal;
//               ... none
//   INSTRUMENT  1 to 64, decimal; .. none
//   VOLUME      0 to 64, decimal; .. none
//   EFFECT      one hexadecimal digit and its parameter (40F: volume slide
//               down by 15), or two digits and the parameter; ... none
// The effects: 1 speed (below 48) or tempo, 2 position jump, 3 pattern
// break, 4 volume slide, 5 period up (pitch down), 6 period down (pitch
// up), 7 tone portamento, 8 vibrato (speed and depth), C tone portamento,
// F sample offset.
//
// `raw` gives a row's channel entries as the bytes the game reads (without
// the row's ending 0); a pattern whose first line is `data` is given whole
// as bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/diag.h"

namespace tool {

constexpr uint32_t VRK_ROWS = 64;
constexpr uint32_t VRK_RECORD = 36;  // an instrument's record in the file

struct vrk_chunk {
    uint8_t tag = 0;  // 'B', 'S', 'O', 'I', 'P', or 0 for a skipped header
    uint8_t arg = 0;
    std::vector<uint8_t> payload;  // what follows the header, as stored
};

struct vrk_module {
    std::vector<vrk_chunk> chunks;  // in file order, the end header left out
    std::vector<uint8_t> tail;      // bytes after the end header
};

// The fields of an instrument record.
struct vrk_instrument {
    uint32_t length = 0, loop_start = 0, loop_end = 0;
    uint16_t c_freq = 0;
    uint8_t volume = 0;
};
vrk_instrument vrk_record_fields(const std::vector<uint8_t>& payload);

std::string vrk_encode(const vrk_module& m);
// Reads every chunk as the game's loader would, refusing what it refuses
// and anything that ends early.
bool vrk_decode(const std::string& bytes, const std::string& file, vrk_module* out,
                tool_error* err);

// A pattern's rows (its bytes behind the byte count): each the list of
// channel entries (control byte and what its flags announce). False when
// the data is not exactly 64 rows.
struct vrk_entry {
    uint8_t control = 0;
    uint8_t note = 0, instrument = 0, volume = 0, effect = 0, param = 0;
    uint8_t channel() const { return control & 31; }
};
bool vrk_rows(const std::vector<uint8_t>& pattern, std::vector<std::vector<vrk_entry>>* rows);

// The score; every fault names its line.
bool vrk_parse_score(const std::string& text, const std::string& file, vrk_module* out,
                     tool_error* err);
// The module as a score that vrk_parse_score makes into the same bytes.
std::string vrk_dump(const vrk_module& m);

}  // namespace tool
