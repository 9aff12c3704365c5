// SPDX-License-Identifier: GPL-2.0-or-later
// common/'s own implementations of the calls of platform/platform.h that a
// stand-in may front: every call whose result the game checks, and those
// whose arguments a test wants to see (the boxes, the sound written, the
// files opened, memory).
//
// They carry platform.h's names in the namespace `common`. The SDL and web
// builds put them straight under platform.h's names (platform/common/
// direct.cpp); the headless build puts its fault layer in between
// (platform/sim/faults.cpp), which can make any of them fail with a chosen
// result and records what the game asked. Either way each service is
// written once, here in common/. The calls that no stand-in fronts
// (the cursor, the message translation, the quit message, the timer's
// resolution, stop and wait, the frame's show, the end of the process)
// keep platform.h's names in common/ itself.
#pragma once

#include "platform/platform.h"

namespace common {

bool plat_register_class(const char* class_name);
plat_window plat_create_window(const char* class_name, const char* title,
                               int32_t x, int32_t y, int32_t w, int32_t h);
void plat_show_window(plat_window window, int32_t show_command);
bool plat_peek_message(plat_msg* out);
int32_t plat_def_window_proc(plat_window window, uint32_t message,
                             uint32_t wparam, uint32_t lparam);
void plat_message_box(plat_window owner, const char* text, const char* title,
                      uint32_t style);
void* plat_alloc(uint32_t size);

plat_file* plat_file_open(const char* name);
uint32_t plat_file_read(plat_file* file, void* out, uint32_t size);
int32_t plat_file_seek(plat_file* file, uint64_t offset);
uint64_t plat_file_size(plat_file* file);
void plat_file_close(plat_file* file);

uint32_t plat_time_set_event(uint32_t delay_ms, uint32_t resolution_ms,
                             plat_timer_proc proc, uintptr_t user);

int32_t plat_dd_create();
int32_t plat_dd_set_cooperative_level(plat_window window, uint32_t flags);
int32_t plat_dd_set_display_mode(uint32_t w, uint32_t h, uint32_t bpp);
int32_t plat_dd_create_surface(const plat_surface_desc* desc);
int32_t plat_dd_get_attached_surface(uint32_t caps);
int32_t plat_dd_lock(plat_surface_desc* desc);
int32_t plat_dd_restore();
int32_t plat_dd_unlock();
int32_t plat_dd_create_palette(uint32_t caps, const uint8_t* entries);
int32_t plat_dd_set_palette();

int32_t plat_ds_create();
int32_t plat_ds_set_cooperative_level(plat_window window, uint32_t level);
int32_t plat_ds_create_buffer(uint32_t flags);
int32_t plat_ds_set_format(const plat_wave_format* format);
int32_t plat_ds_get_caps(uint32_t* buffer_bytes);
int32_t plat_ds_play(uint32_t flags);
int32_t plat_ds_get_position(uint32_t* play, uint32_t* write);
int32_t plat_ds_lock(uint32_t offset, uint32_t bytes, uint8_t** p1,
                     uint32_t* n1, uint8_t** p2, uint32_t* n2);
int32_t plat_ds_unlock(uint8_t* p1, uint32_t n1, uint8_t* p2, uint32_t n2);
int32_t plat_ds_restore();

void plat_pass_end(uint64_t (*checkpoint)(), bool game_over);
void plat_sfx_trace(const char* name, uint16_t channel, uint32_t length);

}  // namespace common
