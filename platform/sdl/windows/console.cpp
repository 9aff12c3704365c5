// SPDX-License-Identifier: GPL-2.0-or-later
// A program of the GUI subsystem has no console of its own: started from a
// console window (tav.exe --help, a box that could not be shown, a
// recording that cannot be written), it writes its lines there, before main
// runs. Started from Explorer there is no parent console, and nothing
// changes.

#include <windows.h>

#include <cstdio>

namespace {

struct parent_console {
    parent_console() {
        if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
        // Only where the parent left them without a file or pipe of its own.
        if (GetStdHandle(STD_OUTPUT_HANDLE) == nullptr) std::freopen("CONOUT$", "w", stdout);
        if (GetStdHandle(STD_ERROR_HANDLE) == nullptr) std::freopen("CONOUT$", "w", stderr);
    }
};
const parent_console attach;

}  // namespace
