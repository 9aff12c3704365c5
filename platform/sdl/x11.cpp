// SPDX-License-Identifier: GPL-2.0-or-later
// What the X server offers, asked once before the window is made.
//
// Two answers spare the start-up a long wait on a bare X server (a
// virtual display, a kiosk) where SDL would otherwise find them out the
// slow way:
// - no window manager would grant full screen: SDL waits 100 ms for an
//   answer to every such request, and more for every move of the window
//   after it;
// - no OpenGL but a software rasteriser can draw there: SDL's OpenGL
//   renderer, made only to find that out, makes the window anew (with two
//   more such waits) and compiles its shaders on the CPU, some 300 ms in
//   all.
// A connection of its own asks both, since SDL's is out of reach until a
// window exists; it is closed again at once.

#include <SDL.h>

#include <initializer_list>

#if defined(TAV_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

#include "platform/sdl/sdl_backend.h"

namespace {

bool asked;
bool no_window_manager;
bool software_gl_only;

#if defined(TAV_X11) && defined(SDL_VIDEO_DRIVER_X11)

int ignore_error(Display*, XErrorEvent*) { return 0; }

// The window that a window manager keeps for telling that it runs: named
// on the root, and naming itself. A name left behind by one that has
// ended points at no window, or at one that does not name itself.
Window supporting_window(Display* d, Window w, Atom check) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    Window found = 0;
    if (XGetWindowProperty(d, w, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &left,
                           &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1 && data) {
        found = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data) XFree(data);
    return found;
}

bool window_manager_runs(Display* d) {
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    const Window w = supporting_window(d, DefaultRootWindow(d), check);
    return w != 0 && supporting_window(d, w, check) == w;
}

// OpenGL reaches a GPU through DRI2 or DRI3 (Mesa) or through NVIDIA's
// own extension; a server with none of them leaves only a software
// rasteriser.
bool gpu_reachable(Display* d) {
    int opcode = 0, event = 0, error = 0;
    for (const char* name : {"DRI3", "DRI2", "NV-GLX"}) {
        if (XQueryExtension(d, name, &opcode, &event, &error)) return true;
    }
    return false;
}

void ask() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || SDL_strcmp(driver, "x11") != 0) return;
    Display* d = XOpenDisplay(nullptr);
    if (!d) return;
    // A window named by a stale property may be gone: that error is an
    // answer, not a reason to end the process.
    XSync(d, False);
    int (*before)(Display*, XErrorEvent*) = XSetErrorHandler(ignore_error);
    no_window_manager = !window_manager_runs(d);
    software_gl_only = !gpu_reachable(d);
    XSync(d, False);
    XSetErrorHandler(before);
    XCloseDisplay(d);
}

#else

void ask() {}

#endif

}  // namespace

void sdl_x11_ask() {
    if (asked) return;
    asked = true;
    ask();
}

bool sdl_x11_no_window_manager() { return no_window_manager; }

bool sdl_x11_software_gl_only() { return software_gl_only; }
