// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/diag.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/common/stdio_file.h"

namespace tool {

std::string error_text(const tool_error& e) {
    std::string s = e.file;
    if (e.line) {
        s += ':';
        s += std::to_string(e.line);
    }
    s += ": ";
    s += e.what;
    return s;
}

bool fail(tool_error* err, const std::string& file, uint32_t line,
          const std::string& what) {
    if (err) *err = tool_error{file, line, what};
    return false;
}

bool read_whole_file(const std::string& path, std::string* out, tool_error* err,
                     uint64_t max, const char* limit) {
    std::FILE* f = stdio_file_open(path.c_str());
    if (!f) return fail(err, path, 0, std::string("cannot read: ") + std::strerror(errno));
    if (stdio_file_size(f) > max) {
        std::fclose(f);
        return fail(err, path, 0, std::string("larger than ") + (limit ? limit : "the tools read"));
    }
    out->clear();
    char chunk[65536];
    size_t n;
    // Bounded again while reading: the file may grow after its size was told.
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0 && out->size() <= max) out->append(chunk, n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return fail(err, path, 0, "cannot read");
    if (out->size() > max) {
        return fail(err, path, 0, std::string("larger than ") + (limit ? limit : "the tools read"));
    }
    return true;
}

bool write_whole_file(const std::string& path, const std::string& data,
                      tool_error* err) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return fail(err, path, 0, std::string("cannot write: ") + std::strerror(errno));
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    // Closing flushes what is still buffered, so a late write error shows only in the test after
    // it.
    out.close();
    if (!out) return fail(err, path, 0, "cannot write");
    return true;
}

}  // namespace tool
