// SPDX-License-Identifier: GPL-2.0-or-later
// F12's screenshot: which folder, which name, and the picture in the file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/common/shot.h"
#include "tests/support/harness.h"
#include "tools/png_io.h"

namespace {

namespace fs = std::filesystem;

// The environment the folder is chosen from, put back after the test.
class shot_test : public game_test {
protected:
    // The values are kept before a test changes them, since the environment belongs to the whole
    // process and later tests would see what is left in it.
    void SetUp() override {
        game_test::SetUp();
        for (const char* name : {"HOME", "XDG_PICTURES_DIR", "XDG_CONFIG_HOME"}) {
            const char* v = std::getenv(name);
            // The text is copied because setenv may invalidate getenv's pointer. The flag tells a
            // variable that was unset from one that was set but empty.
            saved.push_back({name, v ? v : "", v != nullptr});
        }
    }
    void TearDown() override {
        for (const saved_var& s : saved) {
            if (s.set) {
                setenv(s.name, s.value.c_str(), 1);
            } else {
                unsetenv(s.name);
            }
        }
        game_test::TearDown();
    }
    // Makes the folder with any missing parents and returns its full path; a folder that exists
    // already is no error.
    std::string make(const std::string& name) {
        const fs::path p = fs::path(folder) / name;
        fs::create_directories(p);
        return p.string();
    }
    struct saved_var {
        const char* name;
        std::string value;
        bool set;
    };
    std::vector<saved_var> saved;
};

TEST_F(shot_test, the_pictures_folder_else_the_home_folder) {
    const std::string home = make("home");
    const std::string pictures = make("home/Bilder");
    const std::string named = make("elsewhere");
    make("home/.config");
    // The temporary stream closes at the end of the statement, so the file is complete before
    // shot_folder looks for it. $HOME is written literally and has to be expanded by the reader.
    std::ofstream(home + "/.config/user-dirs.dirs")
        << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
           "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    setenv("HOME", home.c_str(), 1);
    // Otherwise a configuration folder set on the machine could be read in place of the one made
    // here.
    unsetenv("XDG_CONFIG_HOME");

    setenv("XDG_PICTURES_DIR", named.c_str(), 1);
    EXPECT_EQ(shot_folder(), named) << "the variable comes first";
    unsetenv("XDG_PICTURES_DIR");
    EXPECT_EQ(shot_folder(), pictures) << "then the user's folders file";
    // The folders file still names this folder, so from here on its entry leads nowhere, in the
    // next step too.
    fs::remove(pictures);
    EXPECT_EQ(shot_folder(), home) << "a pictures folder that is gone: home";
    setenv("XDG_PICTURES_DIR", (folder + "/missing").c_str(), 1);
    EXPECT_EQ(shot_folder(), home) << "a variable naming no folder: home";
    unsetenv("HOME");
    unsetenv("XDG_PICTURES_DIR");
    EXPECT_EQ(shot_folder(), "");
}

TEST_F(shot_test, names_count_on_from_the_highest) {
    const std::string dir = make("shots");
    const auto touch = [&](const char* name) { std::ofstream(dir + "/" + name) << "x"; };
    // Asking for a name creates no file, so the test makes each one itself.
    const auto next = [&] { return fs::path(shot_next_name(dir)).filename().string(); };
    EXPECT_EQ(next(), "tav-0001.png");
    touch("tav-0001.png");
    touch("tav-0007.png");
    // These three do not count: a wrong extension, five digits, and a letter among the digits. The
    // highest is then 7 and the next 8; the gap from 2 to 6 is not filled.
    touch("tav-9000.txt");
    touch("tav-12345.png");
    touch("tav-00x9.png");
    EXPECT_EQ(next(), "tav-0008.png");
    touch("tav-9999.png");
    EXPECT_EQ(next(), "tav-0002.png") << "past 9999, the first free number";
}

TEST_F(shot_test, the_file_holds_the_picture_through_its_palette) {
    std::vector<uint8_t> pixels(800 * 600);
    // The pattern repeats every 251 pixels, which does not divide the 800 of a row: row 0 starts
    // with 0, row 1 with 5600 % 251 = 78. Shifted or repeated rows would therefore show.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 % 251);
    uint32_t palette[256];
    // The channels run differently, so swapped ones are noticed: entry 100 has red 100, green 155
    // and blue 300 & 255 = 44.
    for (uint32_t i = 0; i < 256; ++i) palette[i] = (i << 16) | ((255 - i) << 8) | (i * 3 & 255);
    const std::string dir = make("pictures");
    setenv("XDG_PICTURES_DIR", dir.c_str(), 1);
    const std::string path = shot_save(pixels.data(), 800, palette);
    ASSERT_EQ(path, dir + "/tav-0001.png");
    EXPECT_EQ(fs::path(shot_save(pixels.data(), 800, palette)).filename(), "tav-0002.png");

    tool::png_pixels png;
    tool::tool_error err;
    ASSERT_TRUE(tool::png_load(path, &png, &err));
    ASSERT_EQ(png.width, 800u);
    ASSERT_EQ(png.height, 600u);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t c = palette[pixels[i]];
        // Packed as the palette is, red highest; the fourth byte of each pixel is not compared.
        const uint32_t got = uint32_t(png.rgba[4 * i]) << 16 | uint32_t(png.rgba[4 * i + 1]) << 8 |
                             png.rgba[4 * i + 2];
        ASSERT_EQ(got, c) << "pixel " << i;
    }
    // An existing file is never overwritten.
    EXPECT_FALSE(shot_write_png(path, pixels.data(), 800, palette));
}

}  // namespace
