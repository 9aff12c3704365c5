// SPDX-License-Identifier: GPL-2.0-or-later
// What the files of the SDL back-end tell each other.
#pragma once

struct SDL_Window;
union SDL_Event;
struct backend_event;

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
// Called by the window once SDL's video is up, before the window is made:
// what the X server offers is asked, once (x11.cpp). Nothing is asked of
// any other window system.
void sdl_x11_ask();
// True where an X server runs no window manager: a full-screen request
// would never be granted.
bool sdl_x11_no_window_manager();
// True where an X server offers OpenGL no way to a GPU: only a software
// rasteriser could draw.
bool sdl_x11_software_gl_only();
// Called by main before WinMain: SDL's events.
void sdl_start_up();
// Called by main once WinMain has returned, and by backend_end_process:
// the clock, the audio and SDL stop, in that order.
void sdl_shut_down();

// ---- game controllers (controller.cpp) ------------------------------------------
// Called by backend_open_window: SDL's controllers and the extra mappings.
void sdl_controllers_open();
// Called by the window for every SDL event it does not take itself; true
// when it was a controller's.
bool sdl_controller_event(const SDL_Event& e);
// Called by backend_next_event before it polls SDL's events, and after:
// the state of each controller that changed goes to common/.
void sdl_controllers_frame();
void sdl_controllers_report();
// Called by the window for every mouse motion: true for the one that the
// back-end's own move of the system pointer caused.
bool sdl_pointer_echo(int x, int y);
// Called by the controllers: queues an event for backend_next_event
// (window.cpp).
void sdl_post_event(const backend_event& e);
// A test build's driver of a virtual controller, run once as the controllers
// start (before SDL looks for game controllers) and before each poll of
// SDL's events (platform/sdl/virtual_pad.cpp); none in the game.
extern void (*sdl_pad_hook)();
