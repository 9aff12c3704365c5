// SPDX-License-Identifier: GPL-2.0-or-later
// The SDL and web builds: platform.h's calls go straight to common/'s
// services (platform/common/checked.h), with nothing in between.

#include "platform/common/checked.h"

bool plat_register_class(const char* c) { return common::plat_register_class(c); }
plat_window plat_create_window(const char* c, const char* t, int32_t x, int32_t y,
                               int32_t w, int32_t h) {
    return common::plat_create_window(c, t, x, y, w, h);
}
void plat_show_window(plat_window w, int32_t s) { common::plat_show_window(w, s); }
bool plat_peek_message(plat_msg* out) { return common::plat_peek_message(out); }
int32_t plat_def_window_proc(plat_window w, uint32_t m, uint32_t wp, uint32_t lp) {
    return common::plat_def_window_proc(w, m, wp, lp);
}
void plat_message_box(plat_window o, const char* text, const char* title, uint32_t s) {
    common::plat_message_box(o, text, title, s);
}
void* plat_alloc(uint32_t size) { return common::plat_alloc(size); }

plat_file* plat_file_open(const char* name) { return common::plat_file_open(name); }
uint32_t plat_file_read(plat_file* f, void* out, uint32_t n) {
    return common::plat_file_read(f, out, n);
}
int32_t plat_file_seek(plat_file* f, uint64_t at) { return common::plat_file_seek(f, at); }
uint64_t plat_file_size(plat_file* f) { return common::plat_file_size(f); }
void plat_file_close(plat_file* f) { common::plat_file_close(f); }

uint32_t plat_time_set_event(uint32_t d, uint32_t r, plat_timer_proc p, uintptr_t u) {
    return common::plat_time_set_event(d, r, p, u);
}

int32_t plat_dd_create() { return common::plat_dd_create(); }
int32_t plat_dd_set_cooperative_level(plat_window w, uint32_t f) {
    return common::plat_dd_set_cooperative_level(w, f);
}
int32_t plat_dd_set_display_mode(uint32_t w, uint32_t h, uint32_t bpp) {
    return common::plat_dd_set_display_mode(w, h, bpp);
}
int32_t plat_dd_create_surface(const plat_surface_desc* d) {
    return common::plat_dd_create_surface(d);
}
int32_t plat_dd_get_attached_surface(uint32_t c) {
    return common::plat_dd_get_attached_surface(c);
}
int32_t plat_dd_lock(plat_surface_desc* d) { return common::plat_dd_lock(d); }
int32_t plat_dd_restore() { return common::plat_dd_restore(); }
int32_t plat_dd_unlock() { return common::plat_dd_unlock(); }
int32_t plat_dd_create_palette(uint32_t c, const uint8_t* e) {
    return common::plat_dd_create_palette(c, e);
}
int32_t plat_dd_set_palette() { return common::plat_dd_set_palette(); }

int32_t plat_ds_create() { return common::plat_ds_create(); }
int32_t plat_ds_set_cooperative_level(plat_window w, uint32_t l) {
    return common::plat_ds_set_cooperative_level(w, l);
}
int32_t plat_ds_create_buffer(uint32_t f) { return common::plat_ds_create_buffer(f); }
int32_t plat_ds_set_format(const plat_wave_format* f) { return common::plat_ds_set_format(f); }
int32_t plat_ds_get_caps(uint32_t* b) { return common::plat_ds_get_caps(b); }
int32_t plat_ds_play(uint32_t f) { return common::plat_ds_play(f); }
int32_t plat_ds_get_position(uint32_t* p, uint32_t* w) {
    return common::plat_ds_get_position(p, w);
}
int32_t plat_ds_lock(uint32_t at, uint32_t n, uint8_t** p1, uint32_t* n1, uint8_t** p2,
                     uint32_t* n2) {
    return common::plat_ds_lock(at, n, p1, n1, p2, n2);
}
int32_t plat_ds_unlock(uint8_t* p1, uint32_t n1, uint8_t* p2, uint32_t n2) {
    return common::plat_ds_unlock(p1, n1, p2, n2);
}
int32_t plat_ds_restore() { return common::plat_ds_restore(); }

void plat_pass_end(uint64_t (*checkpoint)(), bool game_over) {
    common::plat_pass_end(checkpoint, game_over);
}
void plat_sfx_trace(const char* name, uint16_t channel, uint32_t length) {
    common::plat_sfx_trace(name, channel, length);
}
