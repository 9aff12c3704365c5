// The reporters, the allocator and the main window.

#include "core/core.h"

#include "core/state.h"

plat_window main_window;

void fatal_error(const char* message, int32_t exit_code) {
    plat_message_box(main_window, message, "Erreur", MB_OK);
    plat_exit_process(static_cast<int8_t>(exit_code));
}

void error_box(const char* message, plat_window owner) {
    plat_message_box(owner, message, "TAV error", MB_OK | MB_ICONWARNING);
}

void status_box(const char* message) {
    plat_message_box(main_window, message, "status window", MB_OK);
}

void* mem_alloc(uint32_t size) { return plat_alloc(size); }

void core_shown_name(const char* name, char* out, uint32_t out_size) {
    static const char hex[] = "0123456789ABCDEF";
    uint32_t n = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
        if (*p >= 32 && *p <= 126) {
            if (n + 1 >= out_size) break;
            out[n++] = static_cast<char>(*p);
        } else {
            if (n + 4 >= out_size) break;
            out[n++] = '\\';
            out[n++] = 'x';
            out[n++] = hex[*p >> 4];
            out[n++] = hex[*p & 15];
        }
    }
    out[n] = 0;
}

void core_reset() {
    main_window = 0;
    state_reset();
}
