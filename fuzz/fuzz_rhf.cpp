// SPDX-License-Identifier: GPL-2.0-or-later
// The archive reader on arbitrary files: open, load, every entry inside
// rhf_data, and lookups of the names present and of names absent.

#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz.h"

namespace {

// Names the game looks up, and near misses of them.
const char* const common_names[] = {
    "LEVEL.YAT", "level.yat", "YAT_FONT.DAT", "PALETTE.PAL", "SHIP.HPX", "",
    "PEOW01.PCM", "LEVEL.YA", "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234",
};

// A lookup gives the first entry of that name, inside rhf_data.
void look_up(const char* name) {
    uint32_t n = 0;
    const uint8_t* p = rhf_find_sized(name, &n);
    const int32_t i = rhf_index(name);
    if ((p != nullptr) != (i >= 0 && rhf_data != nullptr)) std::abort();
    if (p && (p != rhf_entry_data(i) || n != rhf_entry_size(i))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_run run(bytes(data, data + size));
    // Fresh memory costs its filling and a page fault per page: a block
    // larger than the input could ever fill (twice it, and 64 KiB for a
    // small one) takes the path of memory refused, which the loader
    // handles like any other. An archive whose data the input holds loads.
    sim_fail_alloc_above(static_cast<uint32_t>(2 * size + (64u << 10)));
    const uint16_t count = rhf_open();
    if (count == 0) return 0;
    const bool loaded = rhf_load() == 0;
    // The open accepted the directory, so every record lies in the input.
    const uint32_t record_size = data[10] | (data[11] << 8);
    for (uint16_t i = 0; i < count; ++i) {
        char name[32];
        std::memcpy(name, data + 20 + static_cast<size_t>(i) * record_size + 16, 32);
        look_up(name);
        if (!loaded) continue;
        const uint8_t* p = rhf_entry_data(i);
        const uint32_t n = rhf_entry_size(i);
        if (p < rhf_data || p + n > rhf_data + rhf_data_size) std::abort();
        // Its first and last bytes are readable (the sanitizer watches).
        if (n && (p[0] + p[n - 1]) > 510) std::abort();
    }
    for (const char* name : common_names) look_up(name);
    return 0;
}
