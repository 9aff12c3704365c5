// SPDX-License-Identifier: GPL-2.0-or-later
// The narrow seam under the platform layer.
//
// platform/common/ implements the design's services of platform/platform.h
// once (the message queue, the 8-bit display and its palette, the primary
// sound buffer, the multimedia timer, files and memory) over these few
// calls. A back-end (platform/sdl, platform/web, and the simulated machine
// of platform/sim) writes only these: a port to another system writes
// them again. Game code never includes this header; only platform/common/
// and the back-ends do.
#pragma once

#include <atomic>
#include <cstdint>

// ---- window and input ------------------------------------------------------

// What the player did, in the back-end's own terms. Points are in the
// window's pixels; common/ maps them onto the game's client area with the
// fitted picture (platform/common/fit.h).
// Keys are reported as they are, and common/ decides what they type
// (platform/common/keys.h).
enum backend_event_type : uint8_t {
    BACKEND_QUIT,    // the window was closed
    BACKEND_MOVE,    // the pointer moved to (x, y)
    BACKEND_BUTTON,  // `button` went down or up at (x, y)
    BACKEND_KEY,     // `key` (a key_name; for KEY_CHARACTER, `character`) went down with `mods`
    BACKEND_TEXT,    // a key pressed with `mods` typed the text `character`
    BACKEND_PAD,     // controller `pad` stands at stick (x, y), `trigger`, `buttons`
                     // (platform/common/pad.h); all at rest once unplugged
    BACKEND_TOUCH,   // the steering finger went down, moved or lifted (`phase`) at (x, y)
};
constexpr uint8_t BACKEND_LEFT = 1;
constexpr uint8_t BACKEND_RIGHT = 2;

struct backend_event {
    backend_event_type type;
    uint8_t button;      // BACKEND_LEFT or BACKEND_RIGHT
    bool down;
    int32_t x, y;
    uint8_t key;         // a key_name
    uint8_t mods;        // KEY_CTRL, KEY_ALT, KEY_ALT_GR, KEY_META
    uint32_t character;  // the key's, or the text's
    uint32_t pad;        // the back-end's number for the controller
    int32_t trigger;     // the right trigger, 0 to 32767
    uint32_t buttons;    // PAD_ bits of platform/common/pad.h
    uint8_t phase;       // pad_touch_phase
};

// Called by plat_create_window: the window appears, in full screen where
// the back-end has it. False when there is no display to show the game on.
bool backend_open_window(const char* title);
// Called by plat_show_cursor at start-up (false) and at shutdown (true).
void backend_show_cursor(bool show);
// Called by plat_peek_message for every mouse event it maps: the window's
// size in the pixels of the event's points.
void backend_window_size(int32_t* w, int32_t* h);
// Called by plat_peek_message until it gives false: the next thing the
// player did since the last call.
bool backend_next_event(backend_event* out);
// Called by plat_message_box. Returns once the player has dismissed it.
void backend_show_box(const char* text, const char* title, bool warning);
// Called by plat_exit_process: ends the process with `code`, the back-end's
// threads stopped first.
[[noreturn]] void backend_end_process(int32_t code);

// ---- picture -----------------------------------------------------------------

constexpr int32_t BACKEND_PICTURE_W = 800;
constexpr int32_t BACKEND_PICTURE_H = 600;

// Called by plat_dd_set_display_mode. False when nothing can show an
// 800 x 600 picture.
bool backend_open_display();
// Called by plat_dd_show once a frame: shows the picture, 800 x 600 palette
// indices with a pitch of 800 (or the one a stand-in machine chose,
// platform/common/services.h), through `palette` (256 colours as
// 0x00RRGGBB). `palette_changed` is true on the first frame after the
// palette was set.
void backend_show_frame(const uint8_t* pixels, const uint32_t* palette,
                        bool palette_changed);

// ---- sound -------------------------------------------------------------------
// The ring of 8-bit samples that stands for the primary sound buffer is
// common/'s (platform/common/audio_ring.h); a back-end plays it from its
// play cursor onward at 44100 Hz, mono, and moves the cursor on.

// Called by plat_ds_create. False when there is no audio output at all.
bool backend_audio_probe();
// Called by plat_ds_create_buffer: opens the output for the ring of `bytes`
// samples at `ring`, paused. False when the output exists but will not open.
bool backend_open_audio(uint8_t* ring, uint32_t bytes);
// Called by plat_ds_play: playing starts at the ring's first sample.
void backend_start_audio();
// Called by plat_ds_get_position on every tick: the offset in the ring of
// the next sample to be played.
uint32_t backend_audio_position();

// ---- clock -------------------------------------------------------------------

// Called by plat_time_set_event: runs `tick` every `period_ms`, scheduled
// against absolute time (platform/common/tick_clock.h) so that no drift
// builds up, until backend_stop_ticks. False when the clock cannot run.
bool backend_start_ticks(uint32_t period_ms, void (*tick)());
// Called by plat_time_kill_event. No tick runs once it has returned.
void backend_stop_ticks();
// Called by plat_wait_tick: returns once `ready` is nonzero. A back-end
// without threads runs the due ticks here, on the caller's thread.
void backend_wait_tick(const std::atomic<uint8_t>& ready);
