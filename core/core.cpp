// SPDX-License-Identifier: GPL-2.0-or-later
// The reporters, the allocator and the main window.

#include "core/core.h"

#include "core/state.h"

plat_window main_window;

void fatal_error(const char* message, int32_t exit_code) {
    plat_message_box(main_window, message, "Erreur", MB_OK);
    // Just the low byte survives, read as signed: a code of 200 ends the process with -56.
    plat_exit_process(static_cast<int8_t>(exit_code));
}

void error_box(const char* message, plat_window owner) {
    plat_message_box(owner, message, "TAV error", MB_OK | MB_ICONWARNING);
}

void status_box(const char* message) {
    plat_message_box(main_window, message, "status window", MB_OK);
}

void* mem_alloc(uint32_t size) { return plat_alloc(size); }

void core_reset() {
    // This forgets the handle without destroying a window, so boxes shown afterwards have owner 0.
    main_window = 0;
    state_reset();
}
