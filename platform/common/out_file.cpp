// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/common/out_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#ifdef O_NONBLOCK
// Opened without waiting for a FIFO's reader (no reader: ENXIO), looked at,
// and only then emptied: a device is never truncated, a FIFO never written.
std::FILE* out_file_open(const char* path) {
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_NONBLOCK, 0666);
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
        ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) ::close(fd);
    return f;
}
#else
// Without O_NONBLOCK (Windows) a name is looked at before it is opened.
std::FILE* out_file_open(const char* path) {
    struct stat s;
    if (::stat(path, &s) == 0 && !S_ISREG(s.st_mode)) {
        errno = S_ISDIR(s.st_mode) ? EISDIR : EINVAL;
        return nullptr;
    }
    return std::fopen(path, "wb");
}
#endif

bool out_file_cut(std::FILE* f, uint64_t size) {
#ifdef _WIN32
    return _chsize_s(_fileno(f), static_cast<__int64>(size)) == 0;
#else
    return ::ftruncate(fileno(f), static_cast<off_t>(size)) == 0;
#endif
}
