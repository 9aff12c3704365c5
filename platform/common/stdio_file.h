// SPDX-License-Identifier: GPL-2.0-or-later
// The platform's file calls over a C stdio stream, for the back-ends that
// read the game's files from a disk or a packed file system (sim, web), and
// for the tools that read the same files.
#pragma once

#include <cstdint>
#include <cstdio>

// `name` opened for reading bytes, or null when it cannot be opened or is
// not a regular file: a directory, a device or a FIFO is refused without
// blocking (a FIFO with no writer would hang a plain open).
std::FILE* stdio_file_open(const char* name);

// The same for reading or, with `writing`, for writing from the start:
// created when missing, emptied only once it is known to be a regular file.
std::FILE* stdio_file_open_regular(const char* name, bool writing);

// The stream's length in bytes, its position kept; 0 when it cannot be told.
uint64_t stdio_file_size(std::FILE* f);

// PLAT_OK when `offset` lies within the stream and the stream now stands
// there; PLAT_FAIL otherwise.
int32_t stdio_file_seek(std::FILE* f, uint64_t offset);
