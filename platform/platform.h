// SPDX-License-Identifier: GPL-2.0-or-later
// The platform layer: the only door from the game to the operating system.
//
// Each operation is shaped like the system service the game was designed
// against (window and message queue, message boxes, cursor, multimedia
// timer, the exclusive 8-bit display, the primary sound buffer) and returns
// that service's result code, so the start-up steps and their failure rules
// stay plain code in the game. platform/common implements every function
// here once, over the narrow back-end of platform/common/backend.h that
// three back-ends write: platform/sdl (the real game), platform/web (the
// game in a web page, built by scripts/web-build) and platform/sim
// (headless and deterministic, whose fault layer in front of common's
// calls can fail any of them with a chosen result). The build picks one
// back-end per executable.
#pragma once

#include <atomic>
#include <cstdint>

// ---- result codes --------------------------------------------------------
// 0 is success everywhere; failures keep the values of the Windows services
// that each call stands for, so that tables of messages keyed by result can
// be written as they stand.
constexpr int32_t PLAT_OK = 0;
constexpr int32_t PLAT_FAIL = static_cast<int32_t>(0x80004005u);

constexpr int32_t DDERR_SURFACELOST = static_cast<int32_t>(0x887601C2u);
constexpr int32_t DDERR_GENERIC = static_cast<int32_t>(0x80004005u);
constexpr int32_t DDERR_UNSUPPORTEDMODE = static_cast<int32_t>(0x8876024Eu);

constexpr int32_t DSERR_NOAGGREGATION = static_cast<int32_t>(0x80040110u);
constexpr int32_t DSERR_OUTOFMEMORY = static_cast<int32_t>(0x8007000Eu);
constexpr int32_t DSERR_INVALIDPARAM = static_cast<int32_t>(0x80070057u);
constexpr int32_t DSERR_ALLOCATED = static_cast<int32_t>(0x8878000Au);
constexpr int32_t DSERR_NODRIVER = static_cast<int32_t>(0x88780078u);
constexpr int32_t DSERR_BUFFERLOST = static_cast<int32_t>(0x88780096u);
constexpr int32_t DSERR_GENERIC = static_cast<int32_t>(0x80004005u);

// ---- window messages -----------------------------------------------------
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_CHAR = 0x0102;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;

// Message box styles.
constexpr uint32_t MB_OK = 0x00;
constexpr uint32_t MB_ICONWARNING = 0x30;

using plat_window = uint32_t;  // 0: no window

struct plat_msg {
    plat_window window;
    uint32_t message;
    uint32_t wparam;
    uint32_t lparam;
};

// ---- window, messages, boxes, cursor ---------------------------------------
// Called by window_create. False when the class cannot be registered.
bool plat_register_class(const char* class_name);
// Called by window_create. Returns 0 when the window cannot be made.
plat_window plat_create_window(const char* class_name, const char* title,
                               int32_t x, int32_t y, int32_t w, int32_t h);
// Called by WinMain once the window exists, with the show command that the
// entry received.
void plat_show_window(plat_window window, int32_t show_command);
// Called at start-up (false) and at shutdown (true).
void plat_show_cursor(bool show);
// Called by the frame loop: takes at most one message, for any window, off
// the thread's queue. False when the queue is empty.
bool plat_peek_message(plat_msg* out);
// Called by the frame loop on every message it took. The keys pressed
// were queued as the WM_CHAR of what they type as they were taken, so
// nothing remains to translate.
void plat_translate_message(const plat_msg* msg);
// Called by window_proc for every message it does not handle itself.
int32_t plat_def_window_proc(plat_window window, uint32_t message,
                             uint32_t wparam, uint32_t lparam);
// Called by window_proc on WM_DESTROY.
void plat_post_quit_message(int32_t code);
// Called by the reporters. Returns once the box is dismissed.
void plat_message_box(plat_window owner, const char* text, const char* title,
                      uint32_t style);
// Called by fatal_error once its box is dismissed. Does not return.
[[noreturn]] void plat_exit_process(int32_t code);

// ---- memory ----------------------------------------------------------------
// Called by mem_alloc for every buffer of the run. Null when refused.
void* plat_alloc(uint32_t size);

// ---- files ---------------------------------------------------------------
// A file of the current folder, opened for reading bytes. The back-ends
// define the record; the game only passes the pointer back.
struct plat_file;

// Called by rhf_open and vrk_load. Null when the file cannot be opened.
plat_file* plat_file_open(const char* name);
// Called by rhf_open, rhf_load and vrk_load: reads up to `size` bytes at
// the file's position and moves on past them. Returns how many were read.
uint32_t plat_file_read(plat_file* file, void* out, uint32_t size);
// Called by rhf_open and rhf_load: moves to `offset` bytes from the start.
// PLAT_OK, or PLAT_FAIL when the position lies past the end of the file.
int32_t plat_file_seek(plat_file* file, uint64_t offset);
// Called by rhf_load and vrk_load: the file's length in bytes.
uint64_t plat_file_size(plat_file* file);
// Called by rhf_close and vrk_load.
void plat_file_close(plat_file* file);

// ---- multimedia timer ------------------------------------------------------
using plat_timer_proc = void (*)(uint32_t id, uint32_t msg, uintptr_t user,
                                 uintptr_t r1, uintptr_t r2);
// Called by timer_start / timer_stop.
int32_t plat_time_begin_period(uint32_t ms);
int32_t plat_time_end_period(uint32_t ms);
// Called by timer_start: a periodic timer on its own thread. Returns the
// timer's identifier, 0 when it could not be started.
uint32_t plat_time_set_event(uint32_t delay_ms, uint32_t resolution_ms,
                             plat_timer_proc proc, uintptr_t user);
// Called by timer_stop. No tick runs after it returns.
int32_t plat_time_kill_event(uint32_t id);
// Called by the frame loop's wait: returns once `ready` is nonzero. The
// back-ends run the timer's ticks right here, on the caller's thread, as
// the timer thread would: the SDL back-end sleeps until each is due (its
// clock's thread runs only the ticks that fall due while the frame loop is
// busy), the web page yields to the browser until then, and the headless
// machine runs each at once.
void plat_wait_tick(const std::atomic<uint8_t>& ready);

// ---- display ---------------------------------------------------------------
// An exclusive full-screen 800 x 600 mode with 8-bit palette indices and one
// block of screen memory that the game writes directly.
struct plat_surface_desc {
    uint32_t size;       // 108, as the caller sets it
    uint32_t flags;
    uint32_t height;
    uint32_t width;
    int32_t pitch;
    uint32_t back_buffer_count;
    uint32_t caps;
    uint8_t* surface;    // filled by a successful lock
};

// Called by v_init, in this order.
int32_t plat_dd_create();
int32_t plat_dd_set_cooperative_level(plat_window window, uint32_t flags);
int32_t plat_dd_set_display_mode(uint32_t w, uint32_t h, uint32_t bpp);
int32_t plat_dd_create_surface(const plat_surface_desc* desc);
int32_t plat_dd_get_attached_surface(uint32_t caps);
int32_t plat_dd_lock(plat_surface_desc* desc);
int32_t plat_dd_restore();
int32_t plat_dd_unlock();
// Called by v_set_palette: 256 entries of red, green, blue, flags.
int32_t plat_dd_create_palette(uint32_t caps, const uint8_t* entries);
int32_t plat_dd_set_palette();
// Called by the frame loop once a frame, after the frame-rate line: the
// screen memory is shown as it now stands.
void plat_dd_show();

// ---- sound -----------------------------------------------------------------
// One primary buffer, 44100 Hz, unsigned 8-bit, mono, played in a loop and
// written in place.
struct plat_wave_format {
    uint16_t format_tag;
    uint16_t channels;
    uint32_t samples_per_sec;
    uint32_t avg_bytes_per_sec;
    uint16_t block_align;
    uint16_t bits_per_sample;
};

// Called by snd_init, in this order.
int32_t plat_ds_create();
int32_t plat_ds_set_cooperative_level(plat_window window, uint32_t level);
int32_t plat_ds_create_buffer(uint32_t flags);
int32_t plat_ds_set_format(const plat_wave_format* format);
int32_t plat_ds_get_caps(uint32_t* buffer_bytes);
int32_t plat_ds_play(uint32_t flags);
// Called by snd_pump on every tick.
int32_t plat_ds_get_position(uint32_t* play, uint32_t* write);
// Called by snd_write_block for every block.
int32_t plat_ds_lock(uint32_t offset, uint32_t bytes, uint8_t** p1,
                     uint32_t* n1, uint8_t** p2, uint32_t* n2);
int32_t plat_ds_unlock(uint8_t* p1, uint32_t n1, uint8_t* p2, uint32_t n2);
int32_t plat_ds_restore();

// ---- recording and replay --------------------------------------------------
// Called by the frame loop at the end of every pass, after its message step
// and before it leaves on a key or the quit message. `checkpoint` hashes the
// state that decides the rest of the game; the platform calls it only on the
// passes where it wants one (a recording writes it, a replay verifies it).
// `game_over` is true once the player ship has been lost.
void plat_pass_end(uint64_t (*checkpoint)(), bool game_over);

// ---- traces ------------------------------------------------------------------
// Called by sfx_start on every call, sound on or off: the simulation records
// it for the tests; the SDL and web back-ends ignore it.
void plat_sfx_trace(const char* name, uint16_t channel, uint32_t length);
