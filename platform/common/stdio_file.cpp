// SPDX-License-Identifier: GPL-2.0-or-later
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
// Opened without waiting for a FIFO's writer, then looked at: only a
// regular file becomes a stream, read blocking as usual.
std::FILE* stdio_file_open(const char* name) {
    const int fd = ::open(name, O_RDONLY | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat s;
    if (::fstat(fd, &s) != 0 || !S_ISREG(s.st_mode)) {
        const int why = S_ISDIR(s.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        errno = why;
        return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) ::close(fd);
    return f;
}
#else
// Without O_NONBLOCK (Windows) a name is looked at before it is opened;
// opening a regular file there never waits.
std::FILE* stdio_file_open(const char* name) {
    struct stat s;
    if (::stat(name, &s) != 0) return nullptr;
    if (!S_ISREG(s.st_mode)) {
        errno = S_ISDIR(s.st_mode) ? EISDIR : EINVAL;
        return nullptr;
    }
    return std::fopen(name, "rb");
}
#endif

uint64_t stdio_file_size(std::FILE* f) {
    const long here = std::ftell(f);
    if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return 0;
    const long end = std::ftell(f);
    std::fseek(f, here, SEEK_SET);
    return end < 0 ? 0 : static_cast<uint64_t>(end);
}

int32_t stdio_file_seek(std::FILE* f, uint64_t offset) {
    if (offset > stdio_file_size(f)) return PLAT_FAIL;
    return std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0 ? PLAT_OK : PLAT_FAIL;
}
