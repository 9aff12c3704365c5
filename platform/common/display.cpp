// SPDX-License-Identifier: GPL-2.0-or-later
// The design's exclusive 8-bit display over the back-end's picture.
//
// The screen memory is one block of 800 x 600 palette indices, pitch 800
// unless a stand-in machine chose another (services.h), that the game
// writes directly between frames; the palette is kept as
// 0x00RRGGBB. Once a frame the block goes to the back-end as it stands.
// The surface is never lost here, so a lock always succeeds once the
// surface exists.

#include <vector>

#include "platform/common/backend.h"
#include "platform/common/checked.h"
#include "platform/common/services.h"
#include "platform/platform.h"

namespace {

std::vector<uint8_t> screen;
int32_t pitch = BACKEND_PICTURE_W;
uint8_t fill = 0;
uint32_t palette[256];
uint32_t pending_palette[256];
bool palette_changed;
bool display_open;

}  // namespace

void display_set_memory(int32_t row_bytes, uint8_t byte) {
    pitch = row_bytes;
    fill = byte;
}
uint8_t* display_memory() { return screen.empty() ? nullptr : screen.data(); }
int32_t display_pitch() { return pitch; }
const uint32_t* display_palette() { return palette; }

// The memory stays with the process: a stand-in that starts the game
// thousands of times a second would pay more in fresh pages than in play.
void display_services_reset() {
    screen.clear();
    pitch = BACKEND_PICTURE_W;
    fill = 0;
    for (int i = 0; i < 256; ++i) palette[i] = pending_palette[i] = 0;
    palette_changed = false;
    display_open = false;
}

int32_t common::plat_dd_create() { return window_is_open() ? PLAT_OK : DDERR_GENERIC; }

// The back-end's window is the game's alone already.
int32_t common::plat_dd_set_cooperative_level(plat_window, uint32_t) { return PLAT_OK; }

int32_t common::plat_dd_set_display_mode(uint32_t w, uint32_t h, uint32_t bpp) {
    if (w != BACKEND_PICTURE_W || h != BACKEND_PICTURE_H || bpp != 8) {
        return DDERR_UNSUPPORTEDMODE;
    }
    display_open = backend_open_display();
    return display_open ? PLAT_OK : DDERR_GENERIC;
}

int32_t common::plat_dd_create_surface(const plat_surface_desc*) {
    if (!display_open) return DDERR_GENERIC;
    if (pitch <= 0) return DDERR_GENERIC;
    screen.assign(static_cast<size_t>(pitch) * BACKEND_PICTURE_H, fill);
    return PLAT_OK;
}

// The primary surface is the one block; it has no back buffer to attach.
int32_t common::plat_dd_get_attached_surface(uint32_t) { return PLAT_OK; }

int32_t common::plat_dd_lock(plat_surface_desc* desc) {
    if (screen.empty()) return DDERR_GENERIC;
    desc->surface = screen.data();
    desc->pitch = pitch;
    desc->width = BACKEND_PICTURE_W;
    desc->height = BACKEND_PICTURE_H;
    return PLAT_OK;
}

int32_t common::plat_dd_restore() { return PLAT_OK; }
int32_t common::plat_dd_unlock() { return PLAT_OK; }

// 256 entries of red, green, blue, flags.
int32_t common::plat_dd_create_palette(uint32_t, const uint8_t* e) {
    for (int i = 0; i < 256; ++i) {
        pending_palette[i] = (uint32_t(e[4 * i]) << 16) | (uint32_t(e[4 * i + 1]) << 8) |
                             e[4 * i + 2];
    }
    return PLAT_OK;
}

int32_t common::plat_dd_set_palette() {
    for (int i = 0; i < 256; ++i) palette[i] = pending_palette[i];
    palette_changed = true;
    return PLAT_OK;
}

void plat_dd_show() {
    if (screen.empty()) return;
    backend_show_frame(screen.data(), palette, palette_changed);
    palette_changed = false;
}
