// The music module: "VRK" and a zero byte, then chunks of a tag byte and an
// argument byte, some with a payload, up to a header of two zero bytes.
//
// The file is outside input. It is read whole into memory and parsed with
// the bounded reader, so a chunk cut short is found before anything is
// allocated for it. Beyond the errors the format always had (signature,
// memory, unknown tags) a missing or unreadable file and a file that ends
// before its end header or inside a chunk end the program too. Numbers
// beyond the tables are read in full and then ignored: an instrument above
// 63, a pattern above 127, and order entries past the 128th.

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

[[noreturn]] void fail(const char* format, const char* name) {
    std::snprintf(message, sizeof message, format, name);
    fatal_error(message, 3);
}

// The whole file in one buffer of the run; `size` gets its length.
const uint8_t* read_whole(const char* name, uint32_t* size) {
    plat_file* f = plat_file_open(name);
    if (!f) fail("! cannot read %s", name);
    const uint64_t length = plat_file_size(f);
    if (length > UINT32_MAX) {
        plat_file_close(f);
        fail("! cannot read %s", name);
    }
    *size = static_cast<uint32_t>(length);
    uint8_t* data = static_cast<uint8_t*>(mem_alloc(*size ? *size : 1));
    if (!data) {
        plat_file_close(f);
        fail("! mem_alloc for %s failed", name);
    }
    const uint32_t got = plat_file_read(f, data, *size);
    plat_file_close(f);
    if (got != *size) fail("! cannot read %s", name);
    return data;
}

// A copy of n bytes in a buffer of its own; null for none.
const uint8_t* keep(const uint8_t* from, uint32_t n, const char* refused) {
    if (n == 0) return nullptr;
    uint8_t* to = static_cast<uint8_t*>(mem_alloc(n));
    if (!to) fatal_error(refused, 3);
    std::memcpy(to, from, n);
    return to;
}

void load_instrument(byte_reader& r, uint8_t number, const char* name) {
    const uint8_t* record = read_span(r, RECORD_SIZE);
    if (!record) fail("! %s ends inside a chunk", name);
    const uint32_t length = le_u32(record);
    const uint8_t* data = read_span(r, length);
    if (!data) fail("! %s ends inside a chunk", name);
    if (number >= VRK_INSTRUMENTS) return;

    smp_header& h = smp_table[number];
    h.length = length;
    h.loop_start = le_u32(record + 4);
    h.loop_end = le_u32(record + 8);
    h.c_freq = le_u16(record + 16);
    h.volume = record[32];
    h.smp_data = keep(data, length, "! mem_alloc for smp_data failed");
}

void load_pattern(byte_reader& r, uint8_t number, const char* name) {
    const uint16_t length = read_u16(r);
    const uint8_t* data = read_span(r, length);
    if (r.failed) fail("! %s ends inside a chunk", name);
    if (number >= PATTERNS) return;
    pattern_table[number] = keep(data, length, "! mem_alloc for vrk_pattern failed");
    pattern_size[number] = length;
}

}  // namespace

void vrk_load(const char* name) {
    vrk_reset();
    std::memset(order_list, 255, sizeof order_list);
    std::memset(smp_table, 0, VRK_INSTRUMENTS * sizeof(smp_header));

    uint32_t size = 0;
    const uint8_t* file = read_whole(name, &size);
    byte_reader r = reader_over(file, size);
    const uint8_t* signature = read_span(r, 4);
    if (!signature || std::memcmp(signature, "VRK", 4) != 0) {
        fatal_error("! bad VRK signature", 2);
    }

    for (;;) {
        if (reader_left(r) == 0) fail("! %s ends before its end header", name);
        if (reader_left(r) < 2) fail("! %s ends inside a chunk", name);
        const uint8_t tag = read_u8(r);
        const uint8_t arg = read_u8(r);
        switch (tag) {
        case 0:
            if (arg == 0) return;
            break;
        case 'B':
            song_tempo = arg;
            break;
        case 'S':
            song_speed = arg;
            break;
        case 'O': {
            const uint8_t* entries = read_span(r, arg);
            if (!entries) fail("! %s ends inside a chunk", name);
            std::memcpy(order_list, entries, arg < ORDERS ? arg : ORDERS);
            break;
        }
        case 'I':
            load_instrument(r, arg, name);
            break;
        case 'P':
            load_pattern(r, arg, name);
            break;
        default:
            std::printf("? %c: ", tag);
            std::fflush(stdout);
            fatal_error(" unknown chunk type", 3);
        }
    }
}

void vrk_reset() {
    for (uint8_t i = 0; i < PATTERNS; ++i) {
        pattern_table[i] = nullptr;
        pattern_size[i] = 0;
    }
    std::memset(order_list, 0, sizeof order_list);
}
