/*
 * Chooses the folder that holds nur.rhf and makes it the current one. data_dir_enter gathers the
 * candidate places, data_dir_find tests them in order, and the process changes folder only when
 * the winner differs from where it already is.
 */
#include "platform/common/data_dir.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

bool holds_archive(const fs::path& folder) {
    // With an error code, a missing or unreadable folder counts as not holding the archive instead
    // of throwing.
    std::error_code ec;
    return fs::is_regular_file(folder / "nur.rhf", ec);
}

}  // namespace

std::string data_dir_find(const data_dir_places& p) {
    fs::path installed;
    if (!p.installed.empty()) {
        const fs::path rel(p.installed);
        if (rel.is_absolute()) {
            installed = rel;
        } else if (!p.exe_folder.empty()) {
            // "/opt/tav/bin" and "../share" join to "/opt/tav/bin/../share", which is returned as
            // "/opt/tav/share". With no executable folder a relative path stays empty and is
            // skipped.
            installed = fs::path(p.exe_folder) / rel;
        }
    }
    for (const fs::path& folder :
         {fs::path(p.current), fs::path(p.env), fs::path(p.exe_folder), installed}) {
        if (!folder.empty() && holds_archive(folder)) return folder.lexically_normal().string();
    }
    return "";
}

std::string data_dir_exe_folder() {
#if defined(_WIN32)
    char name[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, name, MAX_PATH);
    // A result of MAX_PATH means the name was cut short.
    if (n == 0 || n == MAX_PATH) return "";
    return fs::path(std::string(name, n)).parent_path().string();
#else
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? "" : exe.parent_path().string();
#endif
}

void data_dir_enter(const std::string& exe_folder, const char* installed) {
    std::error_code ec;
    data_dir_places p;
    p.current = fs::current_path(ec).string();
    const char* env = std::getenv("TAV_DATA_DIR");
    p.env = env ? env : "";
    p.exe_folder = exe_folder.empty() ? data_dir_exe_folder() : exe_folder;
    p.installed = installed ? installed : "";
    const std::string found = data_dir_find(p);
    if (!found.empty() && found != p.current) fs::current_path(found, ec);
}
