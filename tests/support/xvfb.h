// SPDX-License-Identifier: GPL-2.0-or-later
// The real SDL game on a virtual X display of the test's own: Xvfb with no
// window manager, its screen readable as a picture, and the game started
// and watched as a process.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/process.h"

// The screen as 0xRRGGBB pixels, row after row.
struct x_screen {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int32_t x, int32_t y) const {
        return pixels[static_cast<size_t>(y) * width + x];
    }
};

struct x_display {
    pid_t server = 0;
    std::string name;   // ":N"
    std::string fbdir;  // where Xvfb keeps its screen as an XWD file
};

// True when Xvfb and xdotool are there to run these tests.
bool xvfb_available();
// Starts Xvfb with a w x h 24-bit screen and the further `options` of its
// command line (such as {"-extension", "MIT-SHM"}: a server that shares no
// memory); false when it does not come up.
bool xvfb_start(int32_t w, int32_t h, const std::string& fbdir, x_display* out,
                const std::vector<std::string>& options = {});
void xvfb_stop(x_display* d);
// The root window as it stands now; false while the screen is unreadable.
bool xvfb_screen(const x_display& d, x_screen* out);
// A shell command with DISPLAY set to the display (xdotool and the like).
process_result xvfb_run(const x_display& d, const std::string& command);
// Waits up to `seconds` until a visible window whose name matches the
// extended regular expression `name` is on the display. Asked again and
// again: a search fails at once when a window it meets goes away under it,
// as Wine's windows do while a program starts.
bool xvfb_wait_window(const x_display& d, const std::string& name, int seconds);

// The game, started in the current folder with SDL's dummy audio driver
// and the command line `args`; its standard output and error go to `log`.
// `program` is another build of it (the test build's tav-virtual-pad).
struct game_process {
    pid_t pid = 0;
    std::string log;
    int exit_code = -1;  // once it has ended
};
game_process game_start(const x_display& d, const std::string& log,
                        const std::vector<std::string>& env = {},
                        const std::vector<std::string>& args = {},
                        const char* program = nullptr);
// Waits up to `seconds` for the game to end; false when it still runs.
bool game_wait(game_process* g, double seconds);
// Ends a game that is still running.
void game_kill(game_process* g);
std::string game_output(const game_process& g);
