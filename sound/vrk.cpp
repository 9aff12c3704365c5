// SPDX-License-Identifier: GPL-2.0-or-later
// The music module: "VRK" and a zero byte, then chunks of a tag byte and an
// argument byte, some with a payload, up to a header of two zero bytes.
//
// The file is outside input. It is read chunk by chunk straight into the
// tables' own buffers, and every length is held against what is left of
// the file before anything is allocated for it, so the load keeps nothing
// but the module and a file cut short is found without reading past it.
// The load ends the program with exit code 2 on a signature other than
// "VRK" and a zero byte (a file shorter than 4 bytes included), and with
// exit code 3 on a file that cannot be opened or read, one larger than any
// tune needs (16 MiB, refused before it is read), one that ends before its
// end header or inside a chunk, a tag other than 0, "B", "S", "O", "I" and
// "P", and memory refused for an instrument's samples or a pattern.
// Numbers beyond the tables are read in full and then ignored: an
// instrument above 63, a pattern above 127, and order entries past the
// 128th.

#include "sound/vrk.h"

#include <cstdio>
#include <cstring>

#include "core/core.h"
#include "core/reader.h"
#include "sound/mixer.h"
#include "sound/seq.h"

const uint8_t* pattern_table[128];
uint16_t pattern_size[128];
uint8_t order_list[128];

namespace {

constexpr uint32_t RECORD_SIZE = 36;
constexpr uint8_t PATTERNS = 128;
constexpr uint8_t ORDERS = 128;

char message[160];

// The file being loaded and the bytes of it not yet read.
plat_file* file;
uint64_t file_size;
uint64_t file_left;

// The file is closed first, so that nothing of the load outlives it.
[[noreturn]] void fail(const char* format, const char* name) {
    if (file) plat_file_close(file);
    file = nullptr;
    std::snprintf(message, sizeof message, format, name);
    fatal_error(message, 3);
}

[[noreturn]] void refuse(const char* text) {
    if (file) plat_file_close(file);
    file = nullptr;
    fatal_error(text, 3);
}

// The next n bytes of the file into `out`; ends the load when the file has
// fewer left.
void take(void* out, uint32_t n, const char* name) {
    if (n > file_left) fail("! %s ends inside a chunk", name);
    if (plat_file_read(file, out, n) != n) fail("! cannot read %s", name);
    file_left -= n;
}

// Skips n bytes that the tables have no room for.
void skip(uint32_t n, const char* name) {
    if (n > file_left) fail("! %s ends inside a chunk", name);
    file_left -= n;
    if (plat_file_seek(file, file_size - file_left) != PLAT_OK) fail("! cannot read %s", name);
}

// The next n bytes in a buffer of their own; null for none.
const uint8_t* keep(uint32_t n, const char* refused, const char* name) {
    if (n == 0) return nullptr;
    if (n > file_left) fail("! %s ends inside a chunk", name);
    uint8_t* to = static_cast<uint8_t*>(mem_alloc(n));
    if (!to) refuse(refused);
    take(to, n, name);
    return to;
}

void load_instrument(uint8_t number, const char* name) {
    uint8_t record[RECORD_SIZE];
    take(record, RECORD_SIZE, name);
    const uint32_t length = le_u32(record);
    if (number >= VRK_INSTRUMENTS) {
        skip(length, name);
        return;
    }
    const uint8_t* data = keep(length, "! mem_alloc for smp_data failed", name);
    smp_header& h = smp_table[number];
    h.length = length;
    h.loop_start = le_u32(record + 4);
    h.loop_end = le_u32(record + 8);
    h.c_freq = le_u16(record + 16);
    h.volume = record[32];
    h.smp_data = data;
}

void load_pattern(uint8_t number, const char* name) {
    uint8_t count[2];
    take(count, 2, name);
    const uint16_t length = le_u16(count);
    if (number >= PATTERNS) {
        skip(length, name);
        return;
    }
    pattern_table[number] = keep(length, "! mem_alloc for vrk_pattern failed", name);
    pattern_size[number] = length;
}

}  // namespace

void vrk_load(const char* name) {
    vrk_reset();
    std::memset(order_list, 255, sizeof order_list);
    std::memset(smp_table, 0, VRK_INSTRUMENTS * sizeof(smp_header));

    file = plat_file_open(name);
    if (!file) fail("! cannot read %s", name);
    file_size = plat_file_size(file);
    file_left = file_size;
    if (file_size > VRK_MAX_FILE) fail("! %s is larger than a module can be (16 MiB)", name);

    uint8_t signature[4] = {};
    const uint32_t got = file_left < 4 ? static_cast<uint32_t>(file_left) : 4;
    if (plat_file_read(file, signature, got) != got) fail("! cannot read %s", name);
    file_left -= got;
    if (got < 4 || std::memcmp(signature, "VRK", 4) != 0) {
        plat_file_close(file);
        file = nullptr;
        fatal_error("! bad VRK signature", 2);
    }

    for (;;) {
        if (file_left == 0) fail("! %s ends before its end header", name);
        if (file_left < 2) fail("! %s ends inside a chunk", name);
        uint8_t header[2];
        take(header, 2, name);
        const uint8_t tag = header[0];
        const uint8_t arg = header[1];
        switch (tag) {
        case 0:
            if (arg == 0) {
                plat_file_close(file);
                file = nullptr;
                return;
            }
            break;
        case 'B':
            seq_set_tempo(arg);
            break;
        case 'S':
            seq_set_speed(arg);
            break;
        case 'O': {
            uint8_t entries[255];
            take(entries, arg, name);
            std::memcpy(order_list, entries, arg < ORDERS ? arg : ORDERS);
            break;
        }
        case 'I':
            load_instrument(arg, name);
            break;
        case 'P':
            load_pattern(arg, name);
            break;
        default: {
            // The tag byte comes from the file: shown escaped unless printable.
            const char raw[2] = {static_cast<char>(tag), 0};
            char shown[8];
            core_shown_name(raw, shown, sizeof shown);
            std::printf("? %s: ", shown);
            std::fflush(stdout);
            refuse(" unknown chunk type");
        }
        }
    }
}

void vrk_reset() {
    if (file) plat_file_close(file);
    file = nullptr;
    for (uint8_t i = 0; i < PATTERNS; ++i) {
        pattern_table[i] = nullptr;
        pattern_size[i] = 0;
    }
    std::memset(order_list, 0, sizeof order_list);
}
