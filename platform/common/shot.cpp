// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/common/shot.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#ifdef _WIN32
#define NOMINMAX
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
#endif

namespace fs = std::filesystem;

namespace {

constexpr int32_t W = 800;
constexpr int32_t H = 600;

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string home() {
    std::string h = env("HOME");
    if (h.empty()) h = env("USERPROFILE");
    return h;
}

bool is_folder(const std::string& p) {
    std::error_code ec;
    return !p.empty() && fs::is_directory(p, ec);
}

// The line XDG_PICTURES_DIR="$HOME/Pictures" of user-dirs.dirs, which the
// desktop writes in the user's language; "" when it is not there.
std::string user_dirs_pictures() {
    std::string config = env("XDG_CONFIG_HOME");
    if (config.empty()) {
        if (home().empty()) return "";
        config = home() + "/.config";
    }
    std::ifstream in(config + "/user-dirs.dirs");
    const std::string key = "XDG_PICTURES_DIR=\"";
    // A missing file ends this loop at once, and the result is "".
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(key, 0) != 0) continue;
        const size_t end = line.find('"', key.size());
        if (end == std::string::npos) return "";
        std::string value = line.substr(key.size(), end - key.size());
        // Drops the five characters of "$HOME": "$HOME/Bilder" becomes "/home/player/Bilder".
        if (value.rfind("$HOME", 0) == 0) value = home() + value.substr(5);
        return value;
    }
    return "";
}

// The user's Pictures folder as Windows knows it (which the user may have
// moved, or which may have another name in the user's language), in the
// code page that the C library's file names take; "" elsewhere, or when
// Windows has none.
std::string known_pictures() {
#ifdef _WIN32
    PWSTR wide = nullptr;
    std::string path;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_DEFAULT, nullptr, &wide))) {
        const int n = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
        if (n > 1) {
            std::vector<char> narrow(static_cast<size_t>(n));
            BOOL lossy = FALSE;
            WideCharToMultiByte(CP_ACP, 0, wide, -1, narrow.data(), n, nullptr, &lossy);
            // A name the code page cannot spell would lead elsewhere.
            if (!lossy) path = narrow.data();
        }
    }
    CoTaskMemFree(wide);
    return path;
#else
    return "";
#endif
}

// The number of a name tav-NNNN.png, 0 for any other name.
int shot_number(const std::string& name) {
    // "tav-0042.png" gives 42. The fixed length keeps the number at 9999 or below, within
    // shot_next_name's table; "tav-0000.png" gives 0 and so is ignored.
    if (name.size() != 12 || name.rfind("tav-", 0) != 0 || name.substr(8) != ".png") return 0;
    int n = 0;
    for (size_t i = 4; i < 8; ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

std::string numbered(const std::string& folder, int n) {
    char name[32];  // room for any int, though n is 1 to 9999
    std::snprintf(name, sizeof name, "tav-%04d.png", n);
    return (fs::path(folder) / name).string();
}

}  // namespace

std::string shot_folder() {
    for (const std::string& p :
         {known_pictures(), env("XDG_PICTURES_DIR"), user_dirs_pictures(), home()}) {
        if (is_folder(p)) return p;
    }
    return "";
}

std::string shot_next_name(const std::string& folder) {
    std::vector<bool> taken(10000, false);
    int highest = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const int n = shot_number(it->path().filename().string());
        if (n == 0) continue;
        taken[n] = true;
        if (n > highest) highest = n;
    }
    // Gaps are left alone until 9999 is taken: 1 and 5 give 6, but 1, 2 and 9999 give 3.
    if (highest < 9999) return numbered(folder, highest + 1);
    for (int n = 1; n <= 9999; ++n) {
        if (!taken[n]) return numbered(folder, n);
    }
    return "";
}

bool shot_write_png(const std::string& path, const uint8_t* pixels, int32_t pitch,
                    const uint32_t* palette) {
    // A file of that name is the player's: it is kept, not overwritten.
    std::error_code ec;
    // An error while looking counts as a refusal, since the file might be there.
    if (fs::exists(path, ec) || ec) return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports an error in the calls below by jumping back here, where the partial file is
    // closed and removed. png, info and f are not changed between setjmp and those calls, so they
    // still hold. The jump runs no destructors, so objects that need one should not be created
    // below.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        std::remove(path.c_str());
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, W, H, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[256];
    for (int i = 0; i < 256; ++i) {
        // The casts keep the low byte: 0x00FF8040 gives red 255, green 128, blue 64.
        colours[i].red = static_cast<png_byte>(palette[i] >> 16);
        colours[i].green = static_cast<png_byte>(palette[i] >> 8);
        colours[i].blue = static_cast<png_byte>(palette[i]);
    }
    png_set_PLTE(png, info, colours, 256);
    png_write_info(png, info);
    for (int32_t y = 0; y < H; ++y) {
        // Rows start `pitch` bytes apart, but only the first 800 bytes of each are written.
        png_write_row(png, pixels + static_cast<size_t>(y) * pitch);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The last buffered bytes may fail here, which would leave a broken picture.
    if (std::fclose(f) != 0) {
        std::remove(path.c_str());
        return false;
    }
    return true;
}

std::string shot_save(const uint8_t* pixels, int32_t pitch, const uint32_t* palette) {
    const std::string folder = shot_folder();
    if (folder.empty()) return "";
    const std::string path = shot_next_name(folder);
    if (path.empty() || !shot_write_png(path, pixels, pitch, palette)) return "";
    return path;
}
