// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/xvfb.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

uint32_t be32(const std::string& d, size_t at) {
    // Each char passes through uint8_t first; where char is signed, a byte such as 0xE0 would
    // otherwise spread ones over the higher bits.
    return static_cast<uint32_t>(static_cast<uint8_t>(d[at])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(d[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(d[at + 2])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(d[at + 3]));
}

// A file that cannot be opened gives an empty string.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

bool xvfb_available() {
    return run_command("command -v Xvfb && command -v xdotool").exit_code == 0;
}

bool xvfb_start(int32_t w, int32_t h, const std::string& fbdir, x_display* out,
                const std::vector<std::string>& options) {
    run_command("mkdir -p " + shell_quote(fbdir));
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // -displayfd: Xvfb picks a free display and writes its number once
        // it takes connections.
        close(fds[0]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        const std::string fd = std::to_string(fds[1]);
        const std::string screen = std::to_string(w) + "x" + std::to_string(h) + "x24";
        std::vector<const char*> argv{"Xvfb",   "-displayfd", fd.c_str(), "-screen",
                                      "0",      screen.c_str(), "-fbdir",   fbdir.c_str(),
                                      "-nolisten", "tcp"};
        for (const std::string& o : options) argv.push_back(o.c_str());
        argv.push_back(nullptr);
        execvp("Xvfb", const_cast<char* const*>(argv.data()));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    out->server = pid;
    out->fbdir = fbdir;
    if (number.empty()) {
        xvfb_stop(out);
        return false;
    }
    out->name = ":" + number;
    return true;
}

void xvfb_stop(x_display* d) {
    if (d->server <= 0) return;
    kill(d->server, SIGTERM);
    // Waiting reaps the child, and the 0 below turns a second stop into a no-op.
    waitpid(d->server, nullptr, 0);
    d->server = 0;
}

// Xvfb keeps screen 0 as an XWD file: a big-endian header, a colour map,
// then the rows in the server's own byte order (here 32-bit BGRX).
bool xvfb_screen(const x_display& d, x_screen* out) {
    const std::string f = slurp(d.fbdir + "/Xvfb_screen0");
    // Also covers a missing file, and guarantees that the header fields read below, up to byte 79,
    // exist.
    if (f.size() < 100) return false;
    const uint32_t header = be32(f, 0), width = be32(f, 16), height = be32(f, 20);
    const uint32_t bits = be32(f, 44), line = be32(f, 48), colours = be32(f, 76);
    // The pixels follow the header and a colour map of 12 bytes per entry.
    const size_t start = header + static_cast<size_t>(colours) * 12;
    // The rows must lie wholly inside the file: 640 x 480 with 2560 bytes a line needs 1,228,800
    // bytes after start.
    if (bits != 32 || start + static_cast<size_t>(line) * height > f.size()) return false;
    out->width = static_cast<int32_t>(width);
    out->height = static_cast<int32_t>(height);
    out->pixels.resize(static_cast<size_t>(width) * height);
    for (uint32_t y = 0; y < height; ++y) {
        // Rows are stepped by the stored line length, which may exceed width x 4.
        const unsigned char* row =
            reinterpret_cast<const unsigned char*>(f.data()) + start + static_cast<size_t>(y) * line;
        for (uint32_t x = 0; x < width; ++x) {
            const unsigned char* p = row + 4 * x;
            // Reorders to 0xRRGGBB: the bytes E0 04 1C become 0x1C04E0.
            out->pixels[static_cast<size_t>(y) * width + x] =
                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
        }
    }
    return true;
}

process_result xvfb_run(const x_display& d, const std::string& command) {
    return run_command("DISPLAY=" + d.name + " " + command);
}

bool xvfb_wait_window(const x_display& d, const std::string& name, int seconds) {
    // The window name reaches the inner sh as $0, so it is quoted once and never parsed as part of
    // the script. When the time runs out, timeout exits with a non-zero status and the result is
    // false.
    return xvfb_run(d, "timeout " + std::to_string(seconds) +
                           " sh -c 'until xdotool search --onlyvisible --name \"$0\" "
                           ">/dev/null 2>&1; do sleep 0.2; done' " + shell_quote(name))
               .exit_code == 0;
}

game_process game_start(const x_display& d, const std::string& log,
                        const std::vector<std::string>& env,
                        const std::vector<std::string>& args, const char* program) {
    game_process g;
    g.log = log;
#ifdef TAV_SDL_GAME
    const pid_t pid = fork();
    if (pid < 0) return g;
    if (pid == 0) {
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(out, 2);
        setenv("DISPLAY", d.name.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // Leak checks stay on; only the system libraries' own leaks are
        // suppressed.
        setenv("LSAN_OPTIONS", TAV_LSAN_OPTIONS, 1);
#ifdef __SANITIZE_ADDRESS__
        // Mesa's GL driver leaks, and SDL unloads it before the leak check,
        // which then cannot name it: the sanitizer build draws with SDL's
        // software renderer. (The normal build tests the GL path.)
        setenv("SDL_RENDER_DRIVER", "software", 0);
#endif
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        const char* exe = program ? program : TAV_SDL_GAME;
        std::vector<char*> argv{const_cast<char*>(exe)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(exe, argv.data());
        _exit(127);
    }
    g.pid = pid;
#else
    (void)d;
    (void)env;
    (void)args;
    (void)program;
#endif
    return g;
}

bool game_wait(game_process* g, double seconds) {
    if (g->pid <= 0) return true;
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::duration<double>(seconds);
    for (;;) {
        int status = 0;
        // WNOHANG makes this a poll: it returns 0 while the game is still running.
        if (waitpid(g->pid, &status, WNOHANG) == g->pid) {
            // A game ended by a signal reports -1.
            g->exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            // Forgetting the id keeps a later game_kill from signalling an unrelated process that
            // has received the same number.
            g->pid = 0;
            return true;
        }
        // Checked after the poll, so even a wait of 0 seconds notices a game that has already
        // ended.
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Does nothing once game_wait has reaped the game; exit_code is left as it was.
void game_kill(game_process* g) {
    if (g->pid <= 0) return;
    kill(g->pid, SIGKILL);
    waitpid(g->pid, nullptr, 0);
    g->pid = 0;
}

// Reads the file afresh at each call, so it also works while the game is running.
std::string game_output(const game_process& g) { return slurp(g.log); }
