// SPDX-License-Identifier: GPL-2.0-or-later
// The display: an exclusive 800 x 600 mode with 8-bit pixels, written
// straight into the screen memory whose address and pitch are recorded once.

#include "video/display.h"

#include <cstring>

#include "core/core.h"
#include "platform/platform.h"
#include "video/cpu.h"
#include "video/run_copy.h"
#include "video/sprite.h"
#include "video/text.h"

uint8_t* v_screen;
uint8_t* screen_ptr;
int32_t screen_pitch;
uint32_t screen_height;
uint32_t screen_size;

namespace {

constexpr uint32_t COOP_EXCLUSIVE_FULLSCREEN = 0x11;
constexpr uint32_t DESC_SIZE = 108;
constexpr uint32_t DESC_CAPS_BACKBUFFERCOUNT = 0x21;
constexpr uint32_t CAPS_PRIMARY_FLIP_COMPLEX = 0x218;
constexpr uint32_t CAPS_BACKBUFFER = 0x04;
constexpr uint32_t PALETTE_8BIT_ALLOW256 = 0x44;
// A lock that keeps failing gives up after this many tries, so that a lost
// display ends start-up with a message instead of hanging it.
constexpr uint32_t LOCK_TRIES = 100;

uint8_t palette_table[256 * 4];

// A failed lock is tried again at once. A surface that the system took from
// us (another program changed the mode, the player switched away) reports
// itself lost and is restored before the next try. That is for platforms
// that report a loss: none of our back-ends does (the sim can be made to,
// for the tests).
int32_t lock_primary(plat_surface_desc* desc) {
    int32_t result = PLAT_FAIL;
    for (uint32_t i = 0; i < LOCK_TRIES; ++i) {
        result = plat_dd_lock(desc);
        if (result == PLAT_OK) return result;
        if (result == DDERR_SURFACELOST) plat_dd_restore();
    }
    return result;
}

}  // namespace

uint32_t v_init() {
    if (plat_dd_create() != PLAT_OK) return 0;
    if (plat_dd_set_cooperative_level(main_window, COOP_EXCLUSIVE_FULLSCREEN) !=
        PLAT_OK) {
        return 0;
    }
    if (plat_dd_set_display_mode(800, 600, 8) != PLAT_OK) return 0;

    plat_surface_desc desc{};
    desc.size = DESC_SIZE;
    desc.flags = DESC_CAPS_BACKBUFFERCOUNT;
    desc.back_buffer_count = 1;
    desc.caps = CAPS_PRIMARY_FLIP_COMPLEX;
    if (plat_dd_create_surface(&desc) != PLAT_OK) return 0;
    // The back buffer is kept but never drawn to: frames go straight into
    // the visible surface.
    if (plat_dd_get_attached_surface(CAPS_BACKBUFFER) != PLAT_OK) return 0;

    desc = plat_surface_desc{};
    desc.size = DESC_SIZE;
    if (lock_primary(&desc) != PLAT_OK) return 0;
    // v_present, the built-in font and the game-over rows assume 600 rows
    // of at least 800 bytes.
    if (!desc.surface || desc.pitch < 800 || desc.height != 600) return 0;
    screen_ptr = desc.surface;
    screen_pitch = desc.pitch;
    screen_height = desc.height;
    screen_size = screen_height * static_cast<uint32_t>(screen_pitch);
    if (plat_dd_unlock() != PLAT_OK) return 0;

    font_init(sys_font);
    return screen_size;
}

bool v_set_palette(const uint8_t* triples) {
    for (uint32_t i = 0; i < 256; ++i) {
        palette_table[4 * i + 0] = static_cast<uint8_t>(triples[3 * i + 0] << 2);
        palette_table[4 * i + 1] = static_cast<uint8_t>(triples[3 * i + 1] << 2);
        palette_table[4 * i + 2] = static_cast<uint8_t>(triples[3 * i + 2] << 2);
        palette_table[4 * i + 3] = 0;
    }
    if (plat_dd_create_palette(PALETTE_8BIT_ALLOW256, palette_table) != PLAT_OK) {
        return false;
    }
    return plat_dd_set_palette() == PLAT_OK;
}

// At the blitters' code level: 32- or 64-byte moves where the processor
// has them, which copy the rows faster than the library's copy does.
void v_present() {
    const uint8_t* src = v_screen + 4;
    uint8_t* dst = screen_ptr + 80;
    switch (blit_level()) {
    case CPU_AVX512: blit_present_rows_avx512(dst, src, 600, screen_pitch); return;
    case CPU_AVX2: blit_present_rows_avx2(dst, src, 600, screen_pitch); return;
    default: break;
    }
    for (uint32_t row = 0; row < 600; ++row) {
        blit_copy_row<640>(dst, src);
        src += 640;
        dst += screen_pitch;
    }
}

void v_clear_even_rows() {
    uint8_t* row = v_screen + 4;
    for (uint32_t i = 0; i < screen_height / 2; ++i) {
        std::memset(row, 0, 640);
        row += 2 * 640;
    }
}

void v_screen_attach(uint8_t* buffer) {
    v_screen = buffer;
    v_screen[0] = 640 & 0xFF;
    v_screen[1] = 640 >> 8;
    v_screen[2] = 600 & 0xFF;
    v_screen[3] = 600 >> 8;
    clip_rect.right = 640;
    clip_rect.bottom = 600;
}

void display_reset() {
    v_screen = nullptr;
    screen_ptr = nullptr;
    screen_pitch = 0;
    screen_height = 0;
    screen_size = 0;
    std::memset(palette_table, 0, sizeof palette_table);
}
