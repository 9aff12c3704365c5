// SPDX-License-Identifier: GPL-2.0-or-later
// A virtual game controller for the tests, built only into the test
// build's tav-virtual-pad (the game with this file beside its main): SDL's
// virtual joystick, in the game's own process, played from a script file
// that the test writes while the game runs. The game itself has no such
// switch.
//
// TAV_VIRTUAL_PAD names the file. As the controllers start, and before
// each poll of SDL's events, the lines added to it since are carried out,
// one command a line:
//
//   plug                  attaches the controller (as a game controller)
//   unplug                detaches it
//   axis N VALUE          sets SDL_GameControllerAxis N (-32768 to 32767)
//   button N 0|1          sets SDL_GameControllerButton N
//
// Each command carried out is appended to the file named by
// TAV_VIRTUAL_PAD_LOG, so that the test knows when it has been.

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/sdl/sdl_backend.h"

namespace {

std::string script_path, log_path;
long script_at;        // how far the script has been read
SDL_Joystick* stick;   // the attached controller, opened to be driven
int device = -1;

void note(const char* line) {
    if (log_path.empty()) return;
    if (FILE* f = std::fopen(log_path.c_str(), "a")) {
        std::fprintf(f, "%s\n", line);
        std::fclose(f);
    }
}

void plug() {
    if (stick) return;
    device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                       SDL_CONTROLLER_BUTTON_MAX, 0);
    if (device < 0) {
        SDL_Log("virtual pad: %s", SDL_GetError());
        return;
    }
    stick = SDL_JoystickOpen(device);
}

void unplug() {
    if (!stick) return;
    SDL_JoystickClose(stick);
    stick = nullptr;
    SDL_JoystickDetachVirtual(device);
    device = -1;
}

void run(const char* line) {
    int n = 0, v = 0;
    if (std::strcmp(line, "plug") == 0) {
        plug();
    } else if (std::strcmp(line, "unplug") == 0) {
        unplug();
    } else if (std::sscanf(line, "axis %d %d", &n, &v) == 2) {
        if (stick) SDL_JoystickSetVirtualAxis(stick, n, static_cast<Sint16>(v));
    } else if (std::sscanf(line, "button %d %d", &n, &v) == 2) {
        if (stick) SDL_JoystickSetVirtualButton(stick, n, static_cast<Uint8>(v));
    } else {
        SDL_Log("virtual pad: cannot read \"%s\"", line);
    }
    // The joystick's own update brings the values to SDL's events.
    SDL_JoystickUpdate();
    note(line);
}

void drive() {
    FILE* f = std::fopen(script_path.c_str(), "rb");
    if (!f) return;
    if (std::fseek(f, script_at, SEEK_SET) == 0) {
        char line[128];
        // Only whole lines: the test may be writing the rest.
        while (std::fgets(line, sizeof line, f)) {
            const size_t n = std::strlen(line);
            if (n == 0 || line[n - 1] != '\n') break;
            script_at += static_cast<long>(n);
            line[n - 1] = 0;
            run(line);
        }
    }
    std::fclose(f);
}

// Before main: the hook is there from the first poll.
struct installer {
    installer() {
        const char* script = std::getenv("TAV_VIRTUAL_PAD");
        if (!script || !*script) return;
        script_path = script;
        const char* log = std::getenv("TAV_VIRTUAL_PAD_LOG");
        if (log) log_path = log;
        sdl_pad_hook = drive;
    }
} install_hook;

}  // namespace
