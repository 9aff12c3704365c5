// SPDX-License-Identifier: GPL-2.0-or-later
// Start-up, the frame loop and shutdown. The reporters are in core/.

#include "app/app.h"

#include <cstdio>
#include <cstring>

#include "app/checkpoint.h"
#include "app/clock.h"
#include "app/window.h"
#include "game/objects.h"
#include "res/level.h"
#include "res/map.h"
#include "res/rhf.h"
#include "res/scroll.h"
#include "sound/device.h"
#include "sound/mixer.h"
#include "sound/seq.h"
#include "sound/vrk.h"
#include "video/display.h"
#include "video/sprite.h"
#include "video/text.h"

uint32_t label_due;
uint32_t fps_prev_tick;
uint32_t fps_ticks;
char fps_text[16];

namespace {

// Both texts end with the byte 26, the proportional font's end mark.
const char label_text[] = "test version\x1a";
const char game_over_text[] = "G A M E  O V E R\x1a";

// The palette is whatever lies at the very start of the archive's data. An
// archive of less than 768 bytes of data gets the rest of its palette black
// rather than a read past its block.
uint8_t short_palette[768];

const uint8_t* palette_source() {
    if (rhf_data_size >= sizeof short_palette) return rhf_data;
    std::memset(short_palette, 0, sizeof short_palette);
    if (rhf_data_size > 0) std::memcpy(short_palette, rhf_data, rhf_data_size);
    return short_palette;
}

bool alloc_v_screen() {
    uint8_t* buffer = static_cast<uint8_t*>(mem_alloc(V_SCREEN_SIZE));
    if (!buffer) return false;
    v_screen_attach(buffer);
    return true;
}

void start_sound() {
    if (!snd_init(&snd_buffer, main_window) || !snd_buffer_usable()) {
        status_box("Cannot initialize Direct Sound!");
        sound_off = 1;
        return;
    }
    snd_pump_start();
    if (!mix_init(44100)) {
        sound_off = 1;  // mix_init has said why
        return;
    }
    vrk_load("output.vrk");
    song_start();
}

// Takes at most one message; true when the loop must end.
bool message_step() {
    key_typed = 0;
    plat_msg msg;
    bool quit = false;
    if (plat_peek_message(&msg)) {
        plat_translate_message(&msg);
        if (msg.message == WM_QUIT) {
            quit = true;
        } else {
            window_proc(msg.window, msg.message, msg.wparam, msg.lparam);
        }
    }
    mouse_latch_x = mouse_x;
    mouse_latch_y = mouse_y;
    return quit || key_typed != 0;
}

void frame_loop() {
    for (;;) {
        map_draw();
        objects_update();
        label_step();
        game_over_step();
        clock_wait();
        v_present();
        frame_rate_step();
        plat_dd_show();
        scroll_step();
        const bool end = message_step();
        plat_pass_end(checkpoint_hash, player_deaths != 0);
        if (end) return;
    }
}

}  // namespace

// The label is due again 16 ticks after it has been up for 17. The second
// test only runs while the label is up, where the unsigned difference
// cannot wrap: 17 passes on, 16 off.
void label_step() {
    const uint32_t now = frame_tick.load();
    if (label_due < now) {
        text_print(516, 2, label_text);
        if (now - label_due > 16) label_due = now + 16;
    }
}

void game_over_step() {
    if (!player_deaths) return;
    v_clear_even_rows();
    scroll_game_over();
    text_print(240, 200, game_over_text);
}

void frame_rate_step() {
    const uint32_t now = frame_tick.load();
    const uint32_t d = now - fps_prev_tick;
    fps_prev_tick = now;
    fps_ticks = (fps_ticks + d) >> 1;
    if (fps_ticks == 0) fps_ticks = 1;
    std::snprintf(fps_text, sizeof fps_text, "FPS: %d",
                  static_cast<int>(62u / fps_ticks));
    text_x = 82;
    text_y = 582;
    text_colour = 15;
    font_string(fps_text);
}

int32_t WinMain(uintptr_t, uintptr_t, const char*, int32_t show_command) {
    switch (window_create()) {
    case WINDOW_NO_CLASS:
        return APP_EXIT_STARTUP;
    case WINDOW_NO_WINDOW:
        error_box("! cannot create the window", 0);
        return APP_EXIT_STARTUP;
    case WINDOW_OK:
        break;
    }
    plat_show_window(main_window, show_command);
    plat_show_cursor(false);

    if (rhf_open() == 0) {
        error_box("! resource file is missing or corrupted", main_window);
        return APP_EXIT_STARTUP;
    }
    if (rhf_load() != 0) {
        error_box("! rhf_load failed", main_window);
        return APP_EXIT_STARTUP;
    }
    sprites_init();
    objects_clear();
    const uint8_t* palette = palette_source();

    if (!level_load()) {
        error_box("level_load faible", main_window);
        return APP_EXIT_STARTUP;
    }
    if (v_init() == 0) {
        error_box("v_init failed", main_window);
        return APP_EXIT_STARTUP;
    }
    std::memset(screen_ptr, 0, screen_size);
    if (!alloc_v_screen()) {
        error_box("v_screen allocation failed", main_window);
        return APP_EXIT_STARTUP;
    }
    v_set_palette(palette);

    label_due = 0;
    frame_tick = 0;
    object_spawn(SPAWN_SHIP);  // record 0
    object_spawn(SPAWN_LOGO);
    scroll_start();
    sound_off = 0;
    player_deaths = 0;
    start_sound();

    // Without a running clock the frame loop would wait for ever.
    if (!timer_start()) {
        error_box("! cannot start the frame clock", main_window);
        return APP_EXIT_STARTUP;
    }
    frame_loop();

    timer_stop();
    rhf_close();
    plat_show_cursor(true);
    return APP_EXIT_OK;
}

void app_reset() {
    label_due = 0;
    fps_prev_tick = 0;
    fps_ticks = 0;
    std::memset(fps_text, 0, sizeof fps_text);
}

void tav_reset() {
    core_reset();
    app_reset();
    clock_reset();
    rhf_reset();
    level_reset();
    scroll_reset();
    display_reset();
    sprite_reset();
    text_reset();
    objects_reset();
    sound_reset();
}
