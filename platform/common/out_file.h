// SPDX-License-Identifier: GPL-2.0-or-later
// Opening the files that the game and tav-headless write (a recording, a
// screenshot, the sound of a run): only ever regular files, and never left
// cut in the middle of what was written. Whether a name may be written at
// all is asked before the run (platform/common/output_file.h).
#pragma once

#include <cstdint>
#include <cstdio>

// `path` opened for writing bytes from its start: created when missing,
// emptied when it is a regular file. Null (errno set) when it is anything
// else: a FIFO, a device or a folder is refused without waiting for a
// FIFO's reader.
std::FILE* out_file_open(const char* path);

// Cuts the file back to its first `size` bytes: what a write that failed
// half-way left after them goes.
bool out_file_cut(std::FILE* f, uint64_t size);
