// SPDX-License-Identifier: GPL-2.0-or-later
// How soon a program shows its first picture: launches it on the X display
// of DISPLAY and watches, from a connection of its own, when its window is
// mapped and when the window first holds anything but black.
//
//   tav-first-picture [--timeout S] -- PROGRAM [ARGUMENT...]
//
// Prints one line, both times in milliseconds from the launch (just before
// the fork), then ends the program:
//
//   mapped MS picture MS
//
// The display's root must be black (Xvfb -br) and no other client may map
// windows: every window mapped on the root is then the program's (SDL may
// make one window again, so the one looked at is the one mapped last), and
// until the program draws, it shows the root's black. Each look reads one row through
// the window's middle, every quarter of a millisecond or so; a look costs
// the X server a few microseconds. Exit code 1 when the program ended, or
// showed nothing within the timeout (default 10 s).

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

double now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// A look at a window that is going away, or not yet viewable, fails: that
// look simply sees nothing.
int ignore_errors(Display*, XErrorEvent*) { return 0; }

bool shows_anything(Display* d, Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable || a.width <= 0) {
        return false;
    }
    XImage* row = XGetImage(d, w, 0, a.height / 2, static_cast<unsigned>(a.width), 1, AllPlanes,
                            ZPixmap);
    if (!row) return false;
    bool seen = false;
    for (int x = 0; x < a.width && !seen; ++x) seen = (XGetPixel(row, x, 0) & 0xFFFFFF) != 0;
    XDestroyImage(row);
    return seen;
}

// The program's whole group: SDL shows a message box from a process of
// its own.
void stop(pid_t pid) {
    kill(-pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        usleep(10000);
    }
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
    double timeout_ms = 10000;
    int first = 1;
    while (first < argc && std::strcmp(argv[first], "--") != 0) {
        if (std::strcmp(argv[first], "--timeout") == 0 && first + 1 < argc) {
            timeout_ms = std::atof(argv[first + 1]) * 1000;
            first += 2;
        } else {
            break;
        }
    }
    if (first >= argc || std::strcmp(argv[first], "--") != 0 || first + 1 >= argc) {
        std::fprintf(stderr, "usage: tav-first-picture [--timeout S] -- PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    char** program = argv + first + 1;

    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "tav-first-picture: no X display\n");
        return 2;
    }
    XSetErrorHandler(ignore_errors);
    const Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, False);

    const double launched = now_ms();
    const pid_t pid = fork();
    if (pid < 0) return 2;
    if (pid == 0) {
        setpgid(0, 0);
        execvp(program[0], program);
        _exit(127);
    }
    setpgid(pid, pid);  // whichever of the two runs first

    Window window = 0;  // the program's window that is mapped now
    double mapped = -1, picture = -1;
    while (picture < 0 && now_ms() - launched < timeout_ms) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            kill(-pid, SIGKILL);
            std::fprintf(stderr, "tav-first-picture: the program ended before its picture\n");
            return 1;
        }
        // The events first, every one that has come: a look's round trip
        // reads them off the connection, where a wait on it would miss them.
        while (XPending(d) > 0) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == MapNotify && e.xmap.event == root) {
                if (mapped < 0) mapped = now_ms() - launched;
                window = e.xmap.window;
            } else if ((e.type == UnmapNotify && e.xunmap.window == window) ||
                       (e.type == DestroyNotify && e.xdestroywindow.window == window)) {
                window = 0;
            }
        }
        if (window && shows_anything(d, window)) {
            picture = now_ms() - launched;
            break;
        }
        const timespec pause{0, 250000};
        nanosleep(&pause, nullptr);
    }
    stop(pid);
    if (picture < 0) {
        std::fprintf(stderr, "tav-first-picture: no picture within %.0f s\n", timeout_ms / 1000);
        return 1;
    }
    std::printf("mapped %.1f picture %.1f\n", mapped, picture);
    return 0;
}
