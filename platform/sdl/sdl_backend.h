// SPDX-License-Identifier: GPL-2.0-or-later
// What the files of the SDL back-end tell each other.
#pragma once

struct SDL_Window;

// The game's one window (window.cpp); null until backend_open_window.
SDL_Window* sdl_window();
// Called by the picture once a frame, before it draws: a full-screen
// request still waiting for its grant is looked after.
void sdl_window_frame();
// Called by the window when it changed size or was uncovered: the next
// frame is drawn whole (picture.cpp).
void sdl_picture_changed();
// Called by the window when F12 goes down: the picture last shown goes
// into the pictures folder as tav-NNNN.png (picture.cpp,
// platform/common/shot.h), and its name to standard output.
void sdl_save_picture();
// Called by the window when the renderer's device was reset: its texture
// is gone and is made again (picture.cpp).
void sdl_picture_lost();
// Called at the end of the process: the scaled write's time goes to the
// file TAV_PICTURE_TIME names, if it does (write_bench.cpp).
void sdl_picture_report();
// Called at the end of the process: the audio thread stops (sound.cpp).
void sdl_close_audio();
// Called by main before WinMain: SDL's events.
void sdl_start_up();
// Called by main once WinMain has returned, and by backend_end_process:
// the clock, the audio and SDL stop, in that order.
void sdl_shut_down();
