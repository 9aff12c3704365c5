// SPDX-License-Identifier: GPL-2.0-or-later
// Names from files made safe to show. It stands alone, calling nothing,
// so that the tools show names exactly as the game does.

#include "core/core.h"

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
