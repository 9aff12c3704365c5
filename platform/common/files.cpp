// SPDX-License-Identifier: GPL-2.0-or-later
// The design's file calls over C stdio, for the back-ends that read the
// game's files from a disk or a packed file system.

#include <cstdio>

#include "platform/common/checked.h"
#include "platform/common/stdio_file.h"
#include "platform/platform.h"

struct plat_file {
    std::FILE* f;
};

// Only a regular file: a FIFO, a device or a folder of the name is taken
// for a missing file, without waiting.
plat_file* common::plat_file_open(const char* name) {
    std::FILE* f = stdio_file_open(name);
    return f ? new plat_file{f} : nullptr;
}

uint32_t common::plat_file_read(plat_file* file, void* out, uint32_t size) {
    return static_cast<uint32_t>(std::fread(out, 1, size, file->f));
}

uint64_t common::plat_file_size(plat_file* file) { return stdio_file_size(file->f); }

int32_t common::plat_file_seek(plat_file* file, uint64_t offset) {
    return stdio_file_seek(file->f, offset);
}

void common::plat_file_close(plat_file* file) {
    std::fclose(file->f);
    delete file;
}
