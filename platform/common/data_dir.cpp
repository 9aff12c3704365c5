// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/common/data_dir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/common/stdio_file.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// Every string here is UTF-8, as SDL gives the executable's folder; a path
// made from a narrow string would be read in Windows' ANSI code page there,
// and a folder named with any other letters would not be found.
fs::path from_utf8(const std::string& s) { return fs::path(std::u8string(s.begin(), s.end())); }

std::string to_utf8(const fs::path& p) {
    const std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
}

// The archive opens there as a regular file, as the game will open it: one
// the user cannot read, a FIFO or a folder of the name does not count.
bool holds_archive(const fs::path& folder) {
    const fs::path file = folder / "nur.rhf";
#if defined(_WIN32)
    // No FIFO there would block the open; the wide name keeps its letters.
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return false;
    return std::ifstream(file, std::ios::binary).is_open();
#else
    std::FILE* f = stdio_file_open(file.c_str());
    if (f) std::fclose(f);
    return f != nullptr;
#endif
}

}  // namespace

std::string data_dir_find(const data_dir_places& p) {
    fs::path installed;
    if (!p.installed.empty()) {
        const fs::path rel = from_utf8(p.installed);
        if (rel.is_absolute()) {
            installed = rel;
        } else if (!p.exe_folder.empty()) {
            installed = from_utf8(p.exe_folder) / rel;
        }
    }
    for (const fs::path& folder :
         {from_utf8(p.current), from_utf8(p.env), from_utf8(p.exe_folder), installed}) {
        // The folder as it was checked: with a link in it, `..` is the
        // link's target's parent, which a lexical clean-up would lose.
        if (!folder.empty() && holds_archive(folder)) return to_utf8(folder);
    }
    return "";
}

std::string data_dir_exe_folder() {
#if defined(_WIN32)
    wchar_t name[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, name, MAX_PATH);
    if (n == 0 || n == MAX_PATH) return "";
    return to_utf8(fs::path(std::wstring(name, n)).parent_path());
#else
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? "" : to_utf8(exe.parent_path());
#endif
}

void data_dir_enter(const std::string& exe_folder, const char* installed) {
    std::error_code ec;
    data_dir_places p;
    p.current = to_utf8(fs::current_path(ec));
    const char* env = std::getenv("TAV_DATA_DIR");
    p.env = env ? env : "";
    p.exe_folder = exe_folder.empty() ? data_dir_exe_folder() : exe_folder;
    p.installed = installed ? installed : "";
    const std::string found = data_dir_find(p);
    if (!found.empty() && found != p.current) fs::current_path(from_utf8(found), ec);
}
