// SPDX-License-Identifier: GPL-2.0-or-later
// 64-bit off_t for ftello and fseeko where the C library's default is 32.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include "platform/common/stdio_file.h"

#include <fcntl.h>
#include <cerrno>
#include <sys/stat.h>
#include <sys/types.h>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "platform/platform.h"

#ifdef O_NONBLOCK
// Opened without waiting for a FIFO's other end (for writing, with no
// reader: ENXIO), then looked at: only a regular file becomes a stream,
// used blocking as usual, and only then is a file to be written emptied,
// so that a device is never truncated and a FIFO never read or written.
std::FILE* stdio_file_open_regular(const char* name, bool writing) {
    const int fd = writing ? ::open(name, O_WRONLY | O_CREAT | O_NONBLOCK, 0666)
                           : ::open(name, O_RDONLY | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat s;
    if (::fstat(fd, &s) != 0 || !S_ISREG(s.st_mode)) {
        const int why = S_ISDIR(s.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        errno = why;
        return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
        (writing && ::ftruncate(fd, 0) != 0)) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* f = ::fdopen(fd, writing ? "wb" : "rb");
    if (!f) ::close(fd);
    return f;
}
#else
// Without O_NONBLOCK (Windows) a name is looked at before it is opened;
// opening a regular file there never waits. The 64-bit form of stat: the
// plain one fails on a file past 2 GiB there. A file to be written may not
// exist yet.
std::FILE* stdio_file_open_regular(const char* name, bool writing) {
    struct _stat64 s;
    if (::_stat64(name, &s) != 0) {
        if (!writing) return nullptr;
    } else if (!S_ISREG(s.st_mode)) {
        errno = S_ISDIR(s.st_mode) ? EISDIR : EINVAL;
        return nullptr;
    }
    return std::fopen(name, writing ? "wb" : "rb");
}
#endif

std::FILE* stdio_file_open(const char* name) { return stdio_file_open_regular(name, false); }

namespace {

// Positions in 64 bits on every system: Windows' long, which ftell and
// fseek take, has 32, and a file past 2 GiB would be told a wrong size
// (a module of 4 GiB + 1 MiB as 1 MiB, under the 16 MiB cap).
#ifdef _WIN32
int64_t tell(std::FILE* f) { return ::_ftelli64(f); }
int seek(std::FILE* f, int64_t at, int whence) { return ::_fseeki64(f, at, whence); }
#else
static_assert(sizeof(off_t) == 8, "file positions need 64 bits");
int64_t tell(std::FILE* f) { return ::ftello(f); }
int seek(std::FILE* f, int64_t at, int whence) { return ::fseeko(f, static_cast<off_t>(at), whence); }
#endif

}  // namespace

uint64_t stdio_file_size(std::FILE* f) {
    const int64_t here = tell(f);
    if (here < 0 || seek(f, 0, SEEK_END) != 0) return 0;
    const int64_t end = tell(f);
    seek(f, here, SEEK_SET);
    return end < 0 ? 0 : static_cast<uint64_t>(end);
}

int32_t stdio_file_seek(std::FILE* f, uint64_t offset) {
    if (offset > stdio_file_size(f)) return PLAT_FAIL;
    return seek(f, static_cast<int64_t>(offset), SEEK_SET) == 0 ? PLAT_OK : PLAT_FAIL;
}
