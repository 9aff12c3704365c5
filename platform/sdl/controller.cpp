// SPDX-License-Identifier: GPL-2.0-or-later
// The SDL back-end's game controllers: every controller that SDL knows,
// there at start or plugged in later, reported to common/ as its stick,
// trigger and buttons (platform/common/pad.h decides what they do).
//
// SDL knows a controller by its mapping; beyond its own list it takes
// SDL_GAMECONTROLLERCONFIG (read by SDL itself), and here a
// gamecontrollerdb.txt beside the game's data and one in the player's
// config folder, as players of other SDL games keep them.

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "platform/common/backend.h"
#include "platform/common/fit.h"
#include "platform/common/pad.h"
#include "platform/sdl/sdl_backend.h"

namespace {

struct open_pad {
    SDL_GameController* controller;
    SDL_JoystickID id;
    bool changed;  // an event came since its state was last reported
};

open_pad pads[PAD_MAX];
bool started;
// Where the back-end last put the system pointer, in window points; the
// motion that the window system reports for it is the point's own.
bool placed;
int placed_x, placed_y;

void add_mappings(const std::string& path) {
    SDL_RWops* f = SDL_RWFromFile(path.c_str(), "rb");
    if (!f) return;
    if (SDL_GameControllerAddMappingsFromRW(f, 1) < 0) {
        SDL_Log("%s: %s", path.c_str(), SDL_GetError());
    }
}

std::string config_folder() {
#ifdef _WIN32
    const char* app = std::getenv("APPDATA");
    return app && *app ? std::string(app) + "\\tav\\" : "";
#else
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/tav/";
    const char* home = std::getenv("HOME");
    return home && *home ? std::string(home) + "/.config/tav/" : "";
#endif
}

open_pad* find(SDL_JoystickID id) {
    for (open_pad& p : pads) {
        if (p.controller && p.id == id) return &p;
    }
    return nullptr;
}

void report(SDL_JoystickID id, const pad_raw& s) {
    backend_event e{};
    e.type = BACKEND_PAD;
    e.pad = static_cast<uint32_t>(id);
    e.x = s.stick_x;
    e.y = s.stick_y;
    e.trigger = s.trigger;
    e.buttons = s.buttons;
    sdl_post_event(e);
}

pad_raw state_of(SDL_GameController* c) {
    struct button_bit {
        SDL_GameControllerButton button;
        uint32_t bit;
    };
    static const button_bit bits[] = {
        {SDL_CONTROLLER_BUTTON_A, PAD_SOUTH},
        {SDL_CONTROLLER_BUTTON_B, PAD_EAST},
        {SDL_CONTROLLER_BUTTON_X, PAD_WEST},
        {SDL_CONTROLLER_BUTTON_Y, PAD_NORTH},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PAD_LEFT_SHOULDER},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PAD_RIGHT_SHOULDER},
        {SDL_CONTROLLER_BUTTON_BACK, PAD_BACK},
        {SDL_CONTROLLER_BUTTON_START, PAD_START},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, PAD_LEFT_STICK},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, PAD_RIGHT_STICK},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, PAD_UP},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PAD_DOWN},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PAD_LEFT},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PAD_RIGHT},
        {SDL_CONTROLLER_BUTTON_GUIDE, PAD_GUIDE},
    };
    pad_raw s{};
    s.stick_x = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    s.stick_y = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
    s.trigger = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    for (const button_bit& b : bits) {
        if (SDL_GameControllerGetButton(c, b.button)) s.buttons |= b.bit;
    }
    return s;
}

void plugged(int device) {
    if (find(SDL_JoystickGetDeviceInstanceID(device))) return;
    for (open_pad& p : pads) {
        if (p.controller) continue;
        p.controller = SDL_GameControllerOpen(device);
        if (!p.controller) return;
        p.id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p.controller));
        p.changed = true;  // it may be held already
        return;
    }
}

void unplugged(SDL_JoystickID id) {
    open_pad* p = find(id);
    if (!p) return;
    SDL_GameControllerClose(p->controller);
    *p = open_pad{};
    report(id, pad_raw{});
}

// The client point (x, y) as a point of the window: the middle of its
// picture pixel, in the window's points.
void place_pointer(int32_t x, int32_t y) {
    SDL_Window* w = sdl_window();
    if (!w || !(SDL_GetWindowFlags(w) & SDL_WINDOW_INPUT_FOCUS)) return;
    int32_t pw = 0, ph = 0;
    backend_window_size(&pw, &ph);
    int vw = 0, vh = 0;
    SDL_GetWindowSize(w, &vw, &vh);
    const fit_rect f = fit_picture(pw, ph);
    if (f.w <= 0 || pw <= 0 || ph <= 0) return;
    const int64_t px = (2 * (x + FIT_CLIENT_LEFT) + 1) * static_cast<int64_t>(f.w) / (2 * FIT_PICTURE_W);
    const int64_t py = (2 * y + 1) * static_cast<int64_t>(f.h) / (2 * FIT_PICTURE_H);
    placed_x = static_cast<int>((f.x + px) * vw / pw);
    placed_y = static_cast<int>((f.y + py) * vh / ph);
    placed = true;
    SDL_WarpMouseInWindow(w, placed_x, placed_y);
}

}  // namespace

void (*sdl_pad_hook)() = nullptr;

void sdl_controllers_open() {
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return;
    // A test build attaches its virtual controller here, to be one that is
    // there at start.
    if (sdl_pad_hook) sdl_pad_hook();
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;
    started = true;
    // Controllers there at start come as plugged in, with the events.
    add_mappings("gamecontrollerdb.txt");
    const std::string own = config_folder();
    if (!own.empty()) add_mappings(own + "gamecontrollerdb.txt");
    pad_on_point(place_pointer);
}

bool sdl_controller_event(const SDL_Event& e) {
    switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
        plugged(e.cdevice.which);
        return true;
    case SDL_CONTROLLERDEVICEREMOVED:
        unplugged(e.cdevice.which);
        return true;
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        open_pad* p = find(e.type == SDL_CONTROLLERAXISMOTION ? e.caxis.which : e.cbutton.which);
        if (p) p->changed = true;
        return true;
    }
    default:
        return false;
    }
}

void sdl_controllers_frame() {
    if (!started) return;
    if (sdl_pad_hook) sdl_pad_hook();
}

void sdl_controllers_report() {
    for (open_pad& p : pads) {
        if (!p.controller || !p.changed) continue;
        p.changed = false;
        report(p.id, state_of(p.controller));
    }
}

bool sdl_pointer_echo(int x, int y) {
    if (!placed) return false;
    placed = false;
    return x == placed_x && y == placed_y;
}
