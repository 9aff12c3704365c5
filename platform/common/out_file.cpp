// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/common/out_file.h"

#include "platform/common/stdio_file.h"

#include <sys/types.h>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

std::FILE* out_file_open(const char* path) { return stdio_file_open_regular(path, true); }

bool out_file_cut(std::FILE* f, uint64_t size) {
#ifdef _WIN32
    return _chsize_s(_fileno(f), static_cast<__int64>(size)) == 0;
#else
    return ::ftruncate(fileno(f), static_cast<off_t>(size)) == 0;
#endif
}
