// SPDX-License-Identifier: GPL-2.0-or-later
// The game built for 64-bit Windows (scripts/windows-build, into this
// build's windows/ folder), run under Wine with a prefix made once in that
// folder. The headless game plays the demo byte for byte as it does here;
// the zip holds one folder with a program that needs only Windows' own
// DLLs, the content, a README and the licence; and tav.exe, on an Xvfb of
// its own, fits its picture, saves it on F12 into the Pictures folder,
// follows the pointer, ends on a key, ends with exit code 1 after its box
// when its files are missing, plays the music through Wine's sound, shows
// the two boxes when there is no sound output and plays on, and ends
// cleanly after long play.
// Skipped, saying why, where the cross compiler or Wine is missing.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <thread>

#include "tests/support/fitted_picture.h"
#include "tests/support/harness.h"
#include "tests/support/process.h"
#include "tests/support/xvfb.h"

namespace {

const std::string source_dir = TAV_SOURCE_DIR;
const std::string windows_dir = std::string(TAV_BINARY_DIR) + "/windows";
const std::string prefix_dir = windows_dir + "/wine";

// Why the Windows build cannot be had here, or "".
std::string missing_tools() {
    if (run_command("command -v x86_64-w64-mingw32-g++-posix").exit_code != 0) {
        return "the cross compiler is missing (Debian package g++-mingw-w64-x86-64-posix)";
    }
    if (run_command("command -v dpkg-source").exit_code != 0) {
        return "dpkg-source is missing (Debian package dpkg-dev)";
    }
    if (run_command("command -v wine && command -v wineserver").exit_code != 0) {
        return "Wine is missing (Debian packages wine and wine64)";
    }
    return "";
}

// Wine's settings for every run: our prefix, no debug output, and no
// offer to install Mono or Gecko into it.
std::string wine_env(const std::string& debug = "-all", const std::string& overrides = "") {
    return "WINEPREFIX=" + shell_quote(prefix_dir) + " WINEDEBUG=" + shell_quote(debug) +
           " WINEDLLOVERRIDES=" + shell_quote("mscoree=;mshtml=" + overrides) + " ";
}

// The cross build and the Wine prefix, once per test program; the output
// of what failed, or "".
const std::string& windows_ready() {
    static const std::string failure = [] {
        const process_result build = run_command(
            shell_quote(source_dir + "/scripts/windows-build") + " " +
            shell_quote(TAV_BINARY_DIR) + " " + shell_quote(windows_dir));
        if (build.exit_code != 0) return "scripts/windows-build failed:\n" + build.output;
        // One test program at a time makes it.
        const process_result boot = run_command(
            "flock " + shell_quote(windows_dir + "/.wine-lock") + " sh -c " +
            shell_quote("test -f " + shell_quote(prefix_dir + "/system.reg") + " || { " +
                        wine_env() + "wineboot --init && " + wine_env() + "wineserver -w; }"));
        if (boot.exit_code != 0) return "wineboot failed:\n" + boot.output;
        return std::string();
    }();
    return failure;
}

std::string version() {
    const std::string out = run_command(shell_quote(TAV_HEADLESS) + " --version").output;
    std::string v = out.substr(out.find(' ') + 1);
    return v.substr(0, v.find('\n'));
}

std::string zip_path() { return windows_dir + "/TAV-" + version() + "-windows-x64.zip"; }
// The one folder at the top of the zip.
std::string zip_folder() { return "TAV-" + version(); }

bool same_file(const std::string& a, const std::string& b) {
    const bytes x = read_file(a);
    return !x.empty() && x == read_file(b);
}

class windows_test : public game_test {
protected:
    void SetUp() override {
        game_test::SetUp();
        const std::string why = missing_tools();
        if (!why.empty()) GTEST_SKIP() << why;
        ASSERT_EQ(windows_ready(), "");
    }
    void TearDown() override {
        game_kill(&game);
        // Whatever of the prefix still runs (a box, Wine's own services).
        // Only the tests that start tav.exe do: they run alone, while the
        // others may use the prefix at the same time.
        if (started) run_command(wine_env() + "wineserver -k");
        xvfb_stop(&display);
        game_test::TearDown();
    }
    // An Xvfb of the test's own, and the zip's tav.exe in the test's folder.
    void start_display() {
        if (!xvfb_available()) GTEST_SKIP() << "Xvfb or xdotool missing";
        ASSERT_TRUE(xvfb_start(1280, 1024, folder + "/fb", &display));
        const std::string exe = zip_folder() + "/tav.exe";
        const process_result unzip = run_command("cmake -E tar xf " + shell_quote(zip_path()) +
                                                 " " + shell_quote(exe));
        ASSERT_EQ(unzip.exit_code, 0) << unzip.output;
        std::filesystem::rename(exe, "tav.exe");
        std::filesystem::remove(zip_folder());
    }
    void install_content() {
        for (const char* f : {"nur.rhf", "output.vrk"}) {
            const bytes b = read_file(std::string(TAV_BINARY_DIR) + "/game/" + f);
            ASSERT_FALSE(b.empty()) << "the content is not built";
            write_file(f, b);
        }
    }
    // Starts `wine EXE ARGS` (tav.exe in the test's folder unless told) in
    // the folder `in` (the test's, unless told) on the display; `env` is
    // what wine_env gives, and more.
    void start_game(const std::string& env, const std::string& exe = "tav.exe",
                    const std::string& in = "", const std::string& args = "") {
        const std::string log = folder + "/game.log";
        const std::string command = (in.empty() ? "" : "cd " + shell_quote(in) + " && ") +
                                    "exec env " + env + "wine " + shell_quote(exe) + args;
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(out, 2);
            setenv("DISPLAY", display.name.c_str(), 1);
            unsetenv("WAYLAND_DISPLAY");
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        game.pid = pid;
        game.log = log;
        started = true;
    }
    process_result xdotool(const std::string& args) {
        return xvfb_run(display, "xdotool " + args);
    }
    // The user's Pictures folder as this Wine's registry names it, as a
    // path here; "" when it names none.
    std::string pictures_folder() {
        const process_result q = run_command(
            wine_env() + "wine reg query " +
            shell_quote("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders") +
            " /v \"My Pictures\"");
        const size_t at = q.output.find("REG_SZ");
        if (at == std::string::npos) return "";
        std::string path = q.output.substr(q.output.find_first_not_of(' ', at + 6));
        path = path.substr(0, path.find_first_of("\r\n"));
        const process_result u =
            run_command(wine_env() + "wine winepath -u " + shell_quote(path) + " 2>/dev/null");
        return u.output.substr(0, u.output.find('\n'));
    }
    // The screenshots in `dir`, by name.
    static std::set<std::string> shots_in(const std::string& dir) {
        std::set<std::string> names;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
            const std::string n = e.path().filename().string();
            if (n.rfind("tav-", 0) == 0 && n.size() == 12) names.insert(n);
        }
        return names;
    }
    // F12 writes one new 800 x 600 PNG into the Pictures folder, which is
    // then taken away again; what went wrong, or "".
    std::string f12_saves_into_pictures() {
        const std::string dir = pictures_folder();
        if (dir.empty() || !std::filesystem::is_directory(dir)) {
            return "Wine names no Pictures folder: '" + dir + "'";
        }
        const std::set<std::string> before = shots_in(dir);
        xdotool("key F12");
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::set<std::string> added;
        while (added.empty() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            for (const std::string& n : shots_in(dir)) {
                if (!before.count(n)) added.insert(n);
            }
        }
        if (added.size() != 1) return "no picture came into " + dir;
        const std::string path = dir + "/" + *added.begin();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));  // written whole
        const bytes png = read_file(path);
        std::filesystem::remove(path);
        const auto be32 = [&](size_t at) {
            return (uint32_t{png[at]} << 24) | (uint32_t{png[at + 1]} << 16) |
                   (uint32_t{png[at + 2]} << 8) | png[at + 3];
        };
        if (png.size() < 24 || png[1] != 'P' || be32(16) != 800 || be32(20) != 600) {
            return path + " is not an 800 x 600 PNG";
        }
        return "";
    }
    // Types q and waits for the end: exit code 0, within 30 s.
    void end_with_a_key() {
        xdotool("key q");
        ASSERT_TRUE(game_wait(&game, 30)) << game_output(game);
        EXPECT_EQ(game.exit_code, 0) << game_output(game);
    }
    // A HOME of the test's own whose .asoundrc sends ALSA's default output
    // to `file` as 16-bit mono WAV at 44100 Hz; Wine's sound goes through
    // ALSA only, whatever else the machine has.
    std::string capture_env(const std::string& file) {
        const std::string home = folder + "/home";
        std::filesystem::create_directories(home);
        const std::string rc =
            "pcm.!default {\n"
            "    type plug\n"
            "    slave { pcm \"tav_capture\" format S16_LE rate 44100 channels 1 }\n"
            "}\n"
            "pcm.tav_capture {\n"
            "    type file\n"
            "    slave.pcm \"null\"\n"
            "    file \"" + file + "\"\n"
            "    format \"wav\"\n"
            "}\n";
        write_file(home + "/.asoundrc", bytes(rc.begin(), rc.end()));
        return "HOME=" + shell_quote(home) + " " +
               wine_env("-all", ";winepulse.drv,wineoss.drv=d");
    }
    x_display display;
    game_process game;
    bool started = false;
};

TEST_F(windows_test, tav_headless_exe_plays_the_demo_byte_for_byte_as_tav_headless) {
    install_content();
    const std::string demo = shell_quote(source_dir + "/docs/demo-input.txt");
    const auto args = [&](const std::string& name) {
        return " --frames 3000 --input " + demo + " --shot 300:" + name + "-300.png --shot 1000:" +
               name + "-1000.png --shot 3000:" + name + "-3000.png --audio " + name + ".wav";
    };
    const process_result linux_run = run_command(shell_quote(TAV_HEADLESS) + args("linux"));
    ASSERT_EQ(linux_run.exit_code, 0) << linux_run.output;
    const process_result windows_run = run_command(
        wine_env() + "wine " + shell_quote(windows_dir + "/tav-headless.exe") + args("windows"));
    ASSERT_EQ(windows_run.exit_code, 0) << windows_run.output;
    for (const char* f : {"-300.png", "-1000.png", "-3000.png", ".wav"}) {
        EXPECT_TRUE(same_file(std::string("linux") + f, std::string("windows") + f)) << f;
    }
}

// Sizes past 32 bits, as Windows' own long cannot hold them: the module
// past 4 GiB whose low 32 bits are its real size once passed the 16 MiB cap
// and played, and one of 3 GiB was taken for a bad signature. Both are
// sparse files here, the real module with nothing but zeros after it.
TEST_F(windows_test, tav_headless_exe_tells_a_module_past_4_gib_by_its_size) {
    install_content();
    const uint64_t real = read_file("output.vrk").size();
    for (const uint64_t size : {(uint64_t(4) << 30) + real, uint64_t(3) << 30}) {
        install_content();
        std::filesystem::resize_file("output.vrk", size);
        const process_result r = run_command(wine_env() + "wine " +
                                             shell_quote(windows_dir + "/tav-headless.exe") +
                                             " --frames 10");
        EXPECT_EQ(r.exit_code, 3) << size << "\n" << r.output;
        EXPECT_NE(r.output.find("! output.vrk is larger than a module can be (16 MiB)"),
                  std::string::npos)
            << size << "\n" << r.output;
    }
}

// tav.exe stands alone: a GUI program that needs only DLLs that come with
// Windows, with its icon, version and DPI-aware manifest, zipped in one
// folder with the content as built here, a README and the licence.
TEST_F(windows_test, the_zip_holds_one_folder_with_a_standalone_program_and_the_content) {
    const process_result list = run_command("cmake -E tar tf " + shell_quote(zip_path()));
    ASSERT_EQ(list.exit_code, 0) << list.output;
    std::set<std::string> names;
    std::istringstream lines(list.output);
    for (std::string line; std::getline(lines, line);) names.insert(line);
    const std::string top = zip_folder() + "/";
    EXPECT_EQ(names, (std::set<std::string>{top + "COPYING.txt", top + "README.txt",
                                            top + "nur.rhf", top + "output.vrk",
                                            top + "tav.exe"}));
    ASSERT_EQ(run_command("cmake -E tar xf " + shell_quote(zip_path())).exit_code, 0);
    std::set<std::string> unpacked;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        unpacked.insert(e.path().filename().string());
    }
    EXPECT_EQ(unpacked, std::set<std::string>{zip_folder()}) << "unpacking spills nothing";
    for (const auto& e : std::filesystem::directory_iterator(zip_folder())) {
        std::filesystem::rename(e.path(), e.path().filename());
    }
    for (const char* f : {"nur.rhf", "output.vrk"}) {
        EXPECT_TRUE(same_file(f, std::string(TAV_BINARY_DIR) + "/game/" + f)) << f;
    }
    const bytes copying = read_file("COPYING.txt");
    const bytes licence = read_file(source_dir + "/COPYING");
    const std::string copying_text(copying.begin(), copying.end());
    EXPECT_NE(copying_text.find("GNU GENERAL PUBLIC LICENSE\r\n"), std::string::npos);
    EXPECT_EQ(copying.size(), licence.size() + std::count(licence.begin(), licence.end(), '\n'))
        << "the licence's text whole, in CR LF lines";
    // What a player needs: playing, F12, the game-over picture, ending, the
    // options, the licence; in Windows' line ends.
    const bytes readme = read_file("README.txt");
    const std::string text(readme.begin(), readme.end());
    for (const char* said : {"Alt+Enter", "Left button", "F12", "Pictures folder",
                             "G A M E  O V E R", "Ending the game", "--window",
                             "--fullscreen", "--no-sound", "--record FILE", "--version",
                             "DS_ERROR: NODRIVER", "Cannot initialize Direct Sound!",
                             "Licence\r\nTAV is free software", "COPYING.txt",
                             "\r\n"}) {
        EXPECT_NE(text.find(said), std::string::npos) << said;
    }

    const process_result headers = run_command("x86_64-w64-mingw32-objdump -p tav.exe");
    ASSERT_EQ(headers.exit_code, 0) << headers.output;
    EXPECT_NE(headers.output.find("(Windows GUI)"), std::string::npos);
    const std::set<std::string> windows_own = {
        "advapi32.dll", "gdi32.dll",  "imm32.dll",   "kernel32.dll", "msvcrt.dll",
        "ole32.dll",    "oleaut32.dll", "setupapi.dll", "shell32.dll", "user32.dll",
        "version.dll",  "winmm.dll",  "dinput8.dll", "uuid.dll"};
    std::istringstream dump(headers.output);
    int dlls = 0;
    for (std::string line; std::getline(dump, line);) {
        const size_t at = line.find("DLL Name: ");
        if (at == std::string::npos) continue;
        std::string dll = line.substr(at + 10);
        std::transform(dll.begin(), dll.end(), dll.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        EXPECT_TRUE(windows_own.count(dll)) << dll << " is not one of Windows' own";
        ++dlls;
    }
    EXPECT_GT(dlls, 0);

    const process_result resources =
        run_command("x86_64-w64-mingw32-windres -i tav.exe -O rc | grep -c -E "
                    "'RT_GROUP_ICON|VERSIONINFO|\"FileVersion\", \"" + version() + "\"|"
                    "\"LegalCopyright\", \".*GPL-2.0-or-later'");
    EXPECT_EQ(resources.output, "4\n");
    const process_result manifest =
        run_command("x86_64-w64-mingw32-strings tav.exe | grep -c -E 'true/pm|PerMonitorV2'");
    EXPECT_EQ(manifest.output, "2\n");
}

// Full screen on the bare display: the whole picture at 1.6 times its
// size, windowed and back on Alt+Enter, and a key ends it; then, with a
// ship, the ship's corner follows the pointer and a press fires.
TEST_F(windows_test, tav_exe_in_real_time_fits_its_picture_follows_the_pointer_ends_on_a_key) {
    start_display();
    install(minimal_game());
    start_game(wine_env() + "SDL_AUDIODRIVER=dummy ");
    const fit_rect r{0, 32, 1280, 960};
    ASSERT_EQ(wait_for_picture(display, r, 60), "") << game_output(game);
    // F12: the picture in the user's Pictures folder, as Windows knows it;
    // the game plays on.
    EXPECT_EQ(f12_saves_into_pictures(), "");
    // Alt+Enter: a window of the picture's size, centred; and back.
    xdotool("key alt+Return");
    EXPECT_EQ(wait_for_picture(display, fit_rect{240, 212, 800, 600}), "");
    xdotool("key alt+Return");
    EXPECT_EQ(wait_for_picture(display, r), "");
    end_with_a_key();

    std::vector<archive_item> items = minimal_game();
    items.push_back({"FLY1.HPX", solid_image(48, 48, 7)});
    items.push_back({"SHOT1.HPX", solid_image(3, 12, 9)});
    install(items);
    start_game(wine_env() + "SDL_AUDIODRIVER=dummy ");

    const std::vector<pointer_case> cases = {
        {640, 512, 320, 300},    // the middle: the corner under the pointer
        {0, 1023, 0, 479},       // the bottom-left corner of the screen
        {1100, 700, 607, 417},   // over the right fifth of the picture
        {1279, 1023, 639, 479},  // the bottom-right corner
    };
    EXPECT_EQ(ship_follows_and_fires(display, r, cases, 640, 800), "");
    end_with_a_key();
}

// A recording replayed in the window: the demo, fast-forwarded from the
// start, plays to its end with every checkpoint matching (a desync would
// end it with exit code 3) and the game ends with exit code 0.
TEST_F(windows_test, tav_exe_in_real_time_plays_the_demo_to_its_end) {
    start_display();
    install_content();
    write_file("demo-input.txt", read_file(source_dir + "/docs/demo-input.txt"));
    start_game(wine_env() + "SDL_AUDIODRIVER=dummy ", "tav.exe", "", " --play demo-input.txt");
    ASSERT_TRUE(xvfb_wait_window(display, "^TAV - replay", 60)) << game_output(game);
    xdotool("key f");
    ASSERT_TRUE(game_wait(&game, 600)) << game_output(game);
    EXPECT_EQ(game.exit_code, 0) << game_output(game);
}

// Started from a folder without nur.rhf (a shortcut, a console elsewhere),
// the game takes its files from the folder of tav.exe.
TEST_F(windows_test, tav_exe_in_real_time_started_elsewhere_takes_the_files_beside_it) {
    start_display();
    install(minimal_game());
    const std::string game_dir = folder + "/TAV Spiele \u00dc";
    std::filesystem::create_directories(game_dir);
    std::filesystem::create_directories(folder + "/elsewhere");
    for (const char* f : {"tav.exe", "nur.rhf", "output.vrk"}) {
        std::filesystem::rename(folder + "/" + f, game_dir + "/" + f);
    }
    start_game(wine_env() + "SDL_AUDIODRIVER=dummy ", game_dir + "/tav.exe", folder + "/elsewhere");
    EXPECT_EQ(wait_for_picture(display, fit_rect{0, 32, 1280, 960}, 60), "") << game_output(game);
    end_with_a_key();
}

// Without its files, in the folder it starts in or beside it, tav.exe says
// so in its box and, once the box is clicked away, ends with exit code 1.
TEST_F(windows_test, tav_exe_in_real_time_without_its_files_says_so_and_ends_with_1) {
    start_display();
    start_game(wine_env("-all,+win") + "SDL_AUDIODRIVER=dummy ");
    const char* text = "L\"! resource file is missing or corrupted\" L\"Static\"";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (game_output(game).find(text) == std::string::npos &&
           std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_NE(game_output(game).find(text), std::string::npos) << game_output(game);
    ASSERT_TRUE(xvfb_wait_window(display, "^TAV error$", 30));
    for (int tries = 0; tries < 20 && !game_wait(&game, 0.5); ++tries) {
        xdotool("mousemove 640 512 key Return");
    }
    ASSERT_TRUE(game_wait(&game, 30)) << game_output(game);
    EXPECT_EQ(game.exit_code, 1);
}

// The samples of a PCM WAV file (8-bit unsigned or 16-bit signed), mixed
// to mono, as -1 to 1. A header whose sizes were never filled in (a
// writer that did not close its file) counts up to the file's end.
bool wav_samples(const std::string& path, std::vector<float>* out, uint32_t* rate,
                 std::string* why) {
    const bytes f = read_file(path);
    const auto u16 = [&](size_t at) { return static_cast<uint32_t>(f[at] | f[at + 1] << 8); };
    const auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (f.size() < 12 || std::memcmp(f.data(), "RIFF", 4) != 0) {
        *why = path + " is not a WAV file (" + std::to_string(f.size()) + " bytes)";
        return false;
    }
    uint32_t channels = 0, bits = 0;
    for (size_t at = 12; at + 8 <= f.size();) {
        const uint32_t size = u32(at + 4);
        if (std::memcmp(&f[at], "fmt ", 4) == 0 && at + 24 <= f.size()) {
            channels = u16(at + 10);
            *rate = u32(at + 12);
            bits = u16(at + 22);
        } else if (std::memcmp(&f[at], "data", 4) == 0) {
            const size_t begin = at + 8;
            const size_t end = size == 0 || size > f.size() - begin ? f.size() : begin + size;
            const uint32_t frame = channels * bits / 8;
            if (channels == 0 || (bits != 8 && bits != 16)) break;
            for (size_t p = begin; p + frame <= end; p += frame) {
                float sum = 0;
                for (uint32_t c = 0; c < channels; ++c) {
                    sum += bits == 8 ? (f[p + c] - 128) / 128.0f
                                     : static_cast<int16_t>(u16(p + 2 * c)) / 32768.0f;
                }
                out->push_back(sum / static_cast<float>(channels));
            }
            return true;
        }
        at += 8 + size + (size & 1);
    }
    *why = path + ": no 8- or 16-bit PCM data";
    return false;
}

// The mean of every `k` samples.
std::vector<float> decimated(const std::vector<float>& s, size_t k) {
    std::vector<float> out(s.size() / k);
    for (size_t i = 0; i < out.size(); ++i) {
        float sum = 0;
        for (size_t j = 0; j < k; ++j) sum += s[i * k + j];
        out[i] = sum / static_cast<float>(k);
    }
    return out;
}

// Where the `length` samples of `a` from `from` lie best in `b`: the
// offset o (a[from + i] against b[from - o + i]) in [lo, hi] with the
// greatest normalised correlation, and that correlation.
struct match {
    int64_t offset = 0;
    double correlation = -2;
};
match best_match(const std::vector<float>& a, size_t from, size_t length,
                 const std::vector<float>& b, int64_t lo, int64_t hi) {
    double mean_a = 0;
    for (size_t i = 0; i < length; ++i) mean_a += a[from + i];
    mean_a /= static_cast<double>(length);
    double norm_a = 0;
    for (size_t i = 0; i < length; ++i) norm_a += (a[from + i] - mean_a) * (a[from + i] - mean_a);
    match best;
    for (int64_t o = lo; o <= hi; ++o) {
        const int64_t start = static_cast<int64_t>(from) - o;
        if (start < 0 || start + static_cast<int64_t>(length) > static_cast<int64_t>(b.size())) {
            continue;
        }
        const float* pb = b.data() + start;
        double dot = 0, sum_b = 0, sq_b = 0;
        for (size_t i = 0; i < length; ++i) {
            dot += (a[from + i] - mean_a) * pb[i];
            sum_b += pb[i];
            sq_b += static_cast<double>(pb[i]) * pb[i];
        }
        const double norm_b = sq_b - sum_b * sum_b / static_cast<double>(length);
        if (norm_a <= 0 || norm_b <= 0) continue;
        const double c = dot / std::sqrt(norm_a * norm_b);
        if (c > best.correlation) best = {o, c};
    }
    return best;
}

// Twelve seconds of the real game, not firing, with Wine's sound sent to a
// file: chunks of it are found in tav-render's render of the tune, all at
// one offset, the time the output ran before the song's first sample.
TEST_F(windows_test, tav_exe_in_real_time_plays_the_music_through_wines_sound) {
    start_display();
    install_content();
    const std::string capture = folder + "/capture.wav";
    start_game(capture_env(capture) + "TAV_AUDIO_CHECK=1 ");
    ASSERT_TRUE(xvfb_wait_window(display, "^TAV$", 60)) << game_output(game);
    // The ship waits in the bottom-left corner, out of the enemies' way.
    xdotool("mousemove 0 1023");
    std::this_thread::sleep_for(std::chrono::seconds(12));
    end_with_a_key();

    std::vector<float> played, tune;
    uint32_t rate = 0, tune_rate = 0;
    std::string why;
    ASSERT_TRUE(wav_samples(capture, &played, &rate, &why)) << why;
    ASSERT_EQ(rate, 44100u);
    ASSERT_GT(played.size(), 10u * rate) << game_output(game);
    const uint32_t blocks = static_cast<uint32_t>(played.size() / 1024 + 1);
    const process_result render =
        run_command(shell_quote(TAV_RENDER) + " output.vrk --blocks " + std::to_string(blocks) +
                    " -o tune.wav");
    ASSERT_EQ(render.exit_code, 0) << render.output;
    ASSERT_TRUE(wav_samples("tune.wav", &tune, &tune_rate, &why)) << why;

    // Quarter seconds from 2 s to 9.5 s of the capture are looked for in
    // the tune at an eighth of the rate, among offsets from -1 s to 3 s
    // (the output runs a little before the song starts), then placed to
    // the sample.
    constexpr size_t K = 8;
    const std::vector<float> played_k = decimated(played, K), tune_k = decimated(tune, K);
    std::vector<match> found;
    std::string seen;
    for (uint32_t t = 8; t < 40; t += 3) {
        const size_t from = t * rate / 4, length = rate / 4;
        const int64_t second = rate / K;
        const match coarse =
            best_match(played_k, from / K, length / K, tune_k, -second, 3 * second);
        const int64_t k = K;
        const match fine = best_match(played, from, length, tune, coarse.offset * k - 2 * k,
                                      coarse.offset * k + 2 * k);
        found.push_back(fine);
        seen += " " + std::to_string(fine.offset) + "@" + std::to_string(fine.correlation);
    }
    // The output ran for the same time before the song in every chunk.
    // A block the clock's thread wrote too late (the machine busy) plays
    // what the ring held before, and the song goes on a block later: a
    // few chunks may sit whole blocks after the earliest.
    const std::string what = "offset@correlation:" + seen + "\n" + game_output(game);
    int64_t first = INT64_MAX;
    for (const match& m : found) {
        if (m.correlation > 0.6) first = std::min(first, m.offset);
    }
    size_t at_first = 0;
    for (const match& m : found) {
        if (m.correlation <= 0.6) continue;
        const int64_t late = m.offset - first;
        const int64_t blocks = (late + 512) / 1024;
        EXPECT_LE(std::abs(late - blocks * 1024), 2) << what;
        if (blocks == 0) ++at_first;
    }
    EXPECT_GE(at_first, found.size() * 3 / 4) << what;
}

// Without any sound output in Wine the two boxes come, in order, as
// Windows' own; once both are clicked away the game plays.
TEST_F(windows_test, tav_exe_in_real_time_without_sound_shows_the_two_boxes_then_plays) {
    start_display();
    install(minimal_game());
    // Wine's window calls traced: the boxes' texts show there.
    start_game(wine_env("-all,+win", ";winealsa.drv,winepulse.drv,wineoss.drv=d"));
    const char* texts[] = {"L\"DS_ERROR: NODRIVER\" L\"Static\"",
                           "L\"Cannot initialize Direct Sound!\" L\"Static\""};
    size_t last = 0;
    for (const char* text : texts) {
        // Waits for the box, then presses Enter over it until it has gone.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        size_t at = std::string::npos;
        while ((at = game_output(game).find(text, last)) == std::string::npos &&
               std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_NE(at, std::string::npos) << text;
        last = at;
        ASSERT_TRUE(xvfb_wait_window(display, "^status window$", 30));
        for (int tries = 0; tries < 20; ++tries) {
            xdotool("mousemove 640 512 key Return");
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            const std::string after = game_output(game);
            const bool next_box = text == texts[0] && after.find(texts[1], last) != std::string::npos;
            if (next_box ||
                xdotool("search --onlyvisible --name '^status window$'").exit_code != 0) {
                break;
            }
        }
    }
    EXPECT_EQ(wait_for_picture(display, fit_rect{0, 32, 1280, 960}, 30), "");
    end_with_a_key();
}

// Twenty seconds of shooting with the real content and sound (through
// Wine's, into a file), three times over: every run ends on the key with
// exit code 0, so that the clock, the audio and SDL stop safely at the end.
TEST_F(windows_test, tav_exe_in_real_time_ends_cleanly_after_long_play) {
    start_display();
    install_content();
    for (int run = 0; run < 3; ++run) {
        start_game(capture_env(folder + "/capture.wav"));
        ASSERT_TRUE(xvfb_wait_window(display, "^TAV$", 60)) << game_output(game);
        xdotool("mousemove 300 600 mousedown 1");
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (int x = 100; std::chrono::steady_clock::now() < until; x = (x + 97) % 1200) {
            xdotool("mousemove " + std::to_string(x) + " 700");
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        xdotool("mouseup 1");
        end_with_a_key();
        if (HasFailure()) return;
        // The sound played all along: 16-bit samples for most of the time.
        EXPECT_GT(std::filesystem::file_size(folder + "/capture.wav"), 15u * 44100 * 2) << run;
        // Wine's own services end with the game before the next run.
        ASSERT_EQ(run_command(wine_env() + "timeout 60 wineserver -w").exit_code, 0);
    }
}

}  // namespace
