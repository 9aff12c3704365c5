// SPDX-License-Identifier: GPL-2.0-or-later
// The resource archive "nur.rhf": its directory, and all entry data in one
// block read at start-up and never written again.
#pragma once

#include <cstdint>

// One directory record as kept in memory: the first 48 bytes of the file's
// record, fields decoded from little-endian.
struct rhf_entry {
    uint8_t reserved0[4];
    uint32_t data_offset;  // from the start of the data area
    uint8_t reserved1[4];
    uint32_t size;
    char name[32];  // zero-terminated, checked when the directory is read
};
static_assert(sizeof(rhf_entry) == 48);

extern uint8_t* rhf_data;  // the data area, rhf_data_size bytes
extern uint32_t rhf_data_size;

// Called by WinMain: opens "nur.rhf" and reads its directory. Returns the
// entry count, 0 when the file is missing, not an archive, empty or damaged.
uint16_t rhf_open();
// Called by WinMain after rhf_open: reads every entry's data. Returns how
// many entries were not read; 0 is success.
uint16_t rhf_load();
// The data of the first entry named exactly `name`, or null.
const uint8_t* rhf_find(const char* name);
// The same, with the entry's size in bytes, so that readers stay inside it.
const uint8_t* rhf_find_sized(const char* name, uint32_t* size);
// Directory index of the first entry named `name`, or -1.
int32_t rhf_index(const char* name);
uint16_t rhf_entry_count();
const uint8_t* rhf_entry_data(int32_t index);
uint32_t rhf_entry_size(int32_t index);
// Called at shutdown.
void rhf_close();

void rhf_reset();
