// SPDX-License-Identifier: GPL-2.0-or-later
// The resource archive.
//
// The file is outside input, checked as it is read. The open refuses it
// (the archive is then "missing or corrupted") when it does not begin with
// "RHF32" and a zero byte, when its header or directory is cut short, when
// the directory is empty or its records are smaller than 48 bytes, and when
// a name has no terminating zero within its 32 bytes. The load stops at the
// first entry that is empty, that ends past the sum of the sizes or past
// the end of the file, or that cannot be read in full, and it takes a sum
// of sizes beyond any real archive (256 MiB) as memory refused. Entries may
// share bytes (two names for one picture): each only has to end within the
// sum of the sizes. Nothing is read outside the file or written outside the
// directory and rhf_data.

#include "res/rhf.h"

#include <cstdio>
#include <cstring>

#include "core/core.h"
#include "core/reader.h"
#include "platform/platform.h"

uint8_t* rhf_data;
uint32_t rhf_data_size;

namespace {

constexpr uint32_t HEADER_SIZE = 20;
constexpr uint16_t RECORD_SIZE = 48;
// Far above any archive the game ships; a larger sum of sizes is treated as
// a request for memory that was refused.
constexpr uint64_t DATA_LIMIT = 256u << 20;

plat_file* archive;
uint16_t entry_count;
uint16_t record_size;
uint32_t data_base;
rhf_entry* directory;

void close_archive() {
    if (archive) plat_file_close(archive);
    archive = nullptr;
}

// Fails the open: the file is closed again and nothing of it is kept.
uint16_t reject() {
    close_archive();
    entry_count = 0;
    directory = nullptr;
    return 0;
}

bool decode_record(const uint8_t* raw, rhf_entry* e) {
    byte_reader r = reader_over(raw, RECORD_SIZE);
    read_bytes(r, e->reserved0, 4);
    e->data_offset = read_u32(r);
    read_bytes(r, e->reserved1, 4);
    e->size = read_u32(r);
    read_bytes(r, e->name, sizeof e->name);
    return std::memchr(e->name, 0, sizeof e->name) != nullptr;
}

}  // namespace

uint16_t rhf_open() {
    archive = plat_file_open("nur.rhf");
    if (!archive) return 0;

    uint8_t header[HEADER_SIZE] = {};
    const uint32_t got = plat_file_read(archive, header, HEADER_SIZE);
    if (got < 6 || std::memcmp(header, "RHF32", 6) != 0) return reject();
    if (got < HEADER_SIZE) return reject();

    byte_reader r = reader_over(header + 6, HEADER_SIZE - 6);
    read_u16(r);  // reserved
    entry_count = read_u16(r);
    record_size = read_u16(r);
    data_base = read_u32(r);
    if (entry_count == 0 || record_size < RECORD_SIZE) return reject();

    directory = static_cast<rhf_entry*>(
        mem_alloc(static_cast<uint32_t>(entry_count) * sizeof(rhf_entry)));
    if (!directory) return reject();

    if (plat_file_seek(archive, HEADER_SIZE) != PLAT_OK) return reject();
    uint8_t raw[UINT16_MAX];
    for (uint16_t i = 0; i < entry_count; ++i) {
        if (plat_file_read(archive, raw, record_size) != record_size) {
            return reject();
        }
        if (!decode_record(raw, &directory[i])) return reject();
    }
    return entry_count;
}

uint16_t rhf_load() {
    uint64_t total = 0;
    for (uint16_t i = 0; i < entry_count; ++i) total += directory[i].size;
    std::printf(". [rhf_load] datasize=%d\n", static_cast<int>(total));

    if (total > DATA_LIMIT) return entry_count;
    rhf_data_size = static_cast<uint32_t>(total);
    rhf_data = static_cast<uint8_t*>(mem_alloc(rhf_data_size));
    if (!rhf_data) {
        rhf_data_size = 0;
        return entry_count;
    }
    std::printf(". mem_alloc succesful\n\n");

    const uint64_t file_end = plat_file_size(archive);
    uint16_t read = 0;
    for (; read < entry_count; ++read) {
        const rhf_entry& e = directory[read];
        const uint64_t end = static_cast<uint64_t>(e.data_offset) + e.size;
        const uint64_t from = static_cast<uint64_t>(data_base) + e.data_offset;
        // An entry of size 0 counts as not read: the load fails on it.
        if (e.size == 0 || end > total || from + e.size > file_end) break;
        if (plat_file_seek(archive, from) != PLAT_OK) break;
        if (plat_file_read(archive, rhf_data + e.data_offset, e.size) != e.size) break;
    }
    return static_cast<uint16_t>(entry_count - read);
}

int32_t rhf_index(const char* name) {
    for (uint16_t i = 0; i < entry_count; ++i) {
        if (std::strcmp(directory[i].name, name) == 0) return i;
    }
    return -1;
}

const uint8_t* rhf_find_sized(const char* name, uint32_t* size) {
    const int32_t i = rhf_index(name);
    if (i < 0 || !rhf_data) {
        if (size) *size = 0;
        return nullptr;
    }
    if (size) *size = directory[i].size;
    return rhf_data + directory[i].data_offset;
}

const uint8_t* rhf_find(const char* name) { return rhf_find_sized(name, nullptr); }

uint16_t rhf_entry_count() { return entry_count; }

const uint8_t* rhf_entry_data(int32_t index) {
    if (index < 0 || index >= entry_count || !rhf_data) return nullptr;
    return rhf_data + directory[index].data_offset;
}

uint32_t rhf_entry_size(int32_t index) {
    if (index < 0 || index >= entry_count) return 0;
    return directory[index].size;
}

void rhf_close() { close_archive(); }

void rhf_reset() {
    close_archive();
    entry_count = 0;
    record_size = 0;
    data_base = 0;
    directory = nullptr;
    rhf_data = nullptr;
    rhf_data_size = 0;
}
