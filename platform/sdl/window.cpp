// SPDX-License-Identifier: GPL-2.0-or-later
// The SDL back-end's window and input.
//
// The window asks for full screen, unless the player asked for a window
// (--window, platform/sdl/options.h). Where no window manager grants it (a
// bare X server), SDL still believes the window covers the display; the
// back-end notices that the real size stayed behind and covers the display
// with a borderless window of its own instead. On X it knows beforehand
// (platform/sdl/x11.cpp), and the window covers the display from the start. In full screen the pointer
// stays inside the window, as players of the genre expect; it is free
// while the window is windowed or without focus.

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdio>
#include <cstdlib>
#include <deque>

#include "platform/common/backend.h"
#include "platform/common/keys.h"
#include "platform/sdl/options.h"
#include "platform/sdl/sdl_backend.h"

namespace {

SDL_Window* window;
bool fullscreen = true;      // what the player asked for; Alt+Enter switches
bool wm_fullscreen = true;   // false once a full-screen request went ungranted
Uint32 fullscreen_deadline;  // while nonzero, the grant is still awaited
bool has_focus;
uint8_t key_mods;  // the modifiers of the last key press (keys.h)

// One SDL event may stand for several of the back-end's (a text of many
// characters), so they wait here until taken.
std::deque<backend_event> pending;

void update_grab() {
    SDL_SetWindowGrab(window, fullscreen && has_focus ? SDL_TRUE : SDL_FALSE);
}

// The size the window system really gave the window; false where it cannot
// be asked, and SDL's own idea of the size is all there is.
bool real_window_size(int* w, int* h) {
#if defined(TAV_X11) && defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        XWindowAttributes a;
        if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a)) {
            *w = a.width;
            *h = a.height;
            return true;
        }
    }
#endif
    (void)w;
    (void)h;
    return false;
}

// Full screen without a window manager: a borderless window over the
// display, which the window system gives as asked.
void cover_display() {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &bounds) != 0) return;
    SDL_SetWindowFullscreen(window, 0);
    SDL_SetWindowBordered(window, SDL_FALSE);
    SDL_SetWindowPosition(window, bounds.x, bounds.y);
    SDL_SetWindowSize(window, bounds.w, bounds.h);
}

void request_fullscreen() {
    if (!wm_fullscreen) {
        cover_display();
        return;
    }
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    // A window manager answers within a few frames; a second is ample.
    fullscreen_deadline = SDL_GetTicks() + 1000;
    if (fullscreen_deadline == 0) fullscreen_deadline = 1;
}

void toggle_fullscreen() {
    fullscreen = !fullscreen;
    if (fullscreen) {
        request_fullscreen();
    } else {
        fullscreen_deadline = 0;
        SDL_SetWindowFullscreen(window, 0);
        SDL_SetWindowBordered(window, SDL_TRUE);
        SDL_SetWindowResizable(window, SDL_TRUE);
        SDL_SetWindowSize(window, BACKEND_PICTURE_W, BACKEND_PICTURE_H);
        SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    update_grab();
}

void typed(backend_event_type type, key_name key, uint32_t character) {
    backend_event e{};
    e.type = type;
    e.key = key;
    e.mods = key_mods;
    e.character = character;
    pending.push_back(e);
}

// SDL reports the mouse in the window's points; where the desktop is
// scaled, the picture is fitted to the window's pixels, and so are they.
void pointer(backend_event_type type, uint8_t button, bool down, int x, int y) {
    backend_event e{};
    e.type = type;
    e.button = button;
    e.down = down;
    int vw = 0, vh = 0;
    SDL_GetWindowSize(window, &vw, &vh);
    int32_t pw = 0, ph = 0;
    backend_window_size(&pw, &ph);
    e.x = vw > 0 && pw != vw ? static_cast<int32_t>(static_cast<int64_t>(x) * pw / vw) : x;
    e.y = vh > 0 && ph != vh ? static_cast<int32_t>(static_cast<int64_t>(y) * ph / vh) : y;
    pending.push_back(e);
}

// What a key types is common/'s to say (platform/common/keys.h); the
// back-end tells which key it was and what was held. Alt+Enter is the
// full-screen switch and F12 the screenshot, neither of which types.
void key_down(const SDL_KeyboardEvent& key) {
    const SDL_Keycode k = key.keysym.sym;
    const Uint16 mod = key.keysym.mod;
    if ((k == SDLK_RETURN || k == SDLK_KP_ENTER) && (mod & KMOD_ALT)) {
        if (!key.repeat) toggle_fullscreen();
        return;
    }
    // SDL sends a key's text right after its press; by the time the frame
    // takes the events the modifiers may be up again, so they are kept
    // from the press itself.
    key_mods = static_cast<uint8_t>(((mod & KMOD_CTRL) ? KEY_CTRL : 0) |
                                    ((mod & KMOD_LALT) ? KEY_ALT : 0) |
                                    ((mod & (KMOD_RALT | KMOD_MODE)) ? KEY_ALT_GR : 0) |
                                    ((mod & KMOD_GUI) ? KEY_META : 0));
    // F12 types no character: the screenshot leaves the game as it is.
    if (k == SDLK_F12) {
        if (!key.repeat && !(key_mods & KEY_ALT)) sdl_save_picture();
        return;
    }
    switch (k) {
    case SDLK_ESCAPE: typed(BACKEND_KEY, KEY_ESCAPE, 0); break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: typed(BACKEND_KEY, KEY_ENTER, 0); break;
    case SDLK_BACKSPACE: typed(BACKEND_KEY, KEY_BACKSPACE, 0); break;
    case SDLK_TAB: typed(BACKEND_KEY, KEY_TAB, 0); break;
    default:
        // The keys of characters have their unshifted character as code.
        if (k > ' ' && k < 127) typed(BACKEND_KEY, KEY_CHARACTER, static_cast<uint32_t>(k));
        break;
    }
}

// One character per lead byte of the UTF-8 text; the game counts them
// and never reads which they are, so the lead byte stands for each.
void text_input(const char* utf8) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p; ++p) {
        if ((*p & 0xC0) != 0x80) typed(BACKEND_TEXT, KEY_OTHER, *p);
    }
}

void window_event(const SDL_WindowEvent& w) {
    switch (w.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        has_focus = true;
        update_grab();
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        has_focus = false;
        update_grab();
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_EXPOSED:  // what was covered is shown again in full
        sdl_picture_changed();
        break;
    default:
        break;
    }
}

// Every point of the window counts: common/ clamps it into the game's
// client area, so moves and presses anywhere in the window reach the game.
void translate(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT: {
        backend_event q{};
        q.type = BACKEND_QUIT;
        pending.push_back(q);
        break;
    }
    case SDL_WINDOWEVENT:
        window_event(e.window);
        break;
    case SDL_RENDER_DEVICE_RESET:
        sdl_picture_lost();
        break;
    case SDL_MOUSEMOTION:
        if (sdl_pointer_echo(e.motion.x, e.motion.y)) break;
        pointer(BACKEND_MOVE, 0, false, e.motion.x, e.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        if (e.button.button == SDL_BUTTON_LEFT) {
            pointer(BACKEND_BUTTON, BACKEND_LEFT, down, e.button.x, e.button.y);
        } else if (e.button.button == SDL_BUTTON_RIGHT) {
            pointer(BACKEND_BUTTON, BACKEND_RIGHT, down, e.button.x, e.button.y);
        }
        break;
    }
    case SDL_KEYDOWN:
        key_down(e.key);
        break;
    case SDL_TEXTINPUT:
        text_input(e.text.text);
        break;
    default:
        sdl_controller_event(e);
        break;
    }
}

// SDL falls back to drivers that show nothing when there is no display; a
// game that runs unseen must not start, unless the user asked for such a
// driver by name.
bool invisible_video_driver() {
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (asked && *asked) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
}

}  // namespace

SDL_Window* sdl_window() { return window; }

void sdl_post_event(const backend_event& e) { pending.push_back(e); }

void sdl_start_up() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_Init(SDL_INIT_EVENTS);
}

// The order matters: no tick may pump sound into a closed device, and the
// audio thread must be gone before SDL and the ring are.
void sdl_shut_down() {
    backend_stop_ticks();
    sdl_picture_report();
    sdl_close_audio();
    SDL_Quit();
}

bool backend_open_window(const char* title) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    if (invisible_video_driver()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    fullscreen = !sdl_chosen.window;
    // Where no window manager would grant full screen, the window covers
    // the display from the start, as it would after the grant's second.
    sdl_x11_ask();
    if (sdl_x11_no_window_manager()) wm_fullscreen = false;
    SDL_Rect cover{};
    const bool covering = fullscreen && !wm_fullscreen && SDL_GetDisplayBounds(0, &cover) == 0;
    // On a desktop that is scaled (high DPI) the window takes the screen's
    // real pixels, and the picture is fitted to them, not enlarged from
    // fewer.
    if (covering) {
        window = SDL_CreateWindow(title, cover.x, cover.y, cover.w, cover.h,
                                  SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI |
                                      SDL_WINDOW_BORDERLESS);
    } else {
        const int where = fullscreen ? SDL_WINDOWPOS_UNDEFINED : SDL_WINDOWPOS_CENTERED;
        window = SDL_CreateWindow(title, where, where, BACKEND_PICTURE_W, BACKEND_PICTURE_H,
                                  SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI |
                                      (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP
                                                  : SDL_WINDOW_RESIZABLE));
    }
    if (!window) return false;
    sdl_controllers_open();
    SDL_StartTextInput();
    SDL_ShowWindow(window);
    // A full-screen window was asked for; from here on it is seen whether
    // anything granted that.
    if (fullscreen && !covering) request_fullscreen();
    has_focus = (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
    update_grab();
    return true;
}

void backend_show_cursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

// In pixels, as the picture is fitted (picture.cpp).
void backend_window_size(int32_t* w, int32_t* h) {
    int iw = 0, ih = 0;
    if (window) SDL_GetWindowSizeInPixels(window, &iw, &ih);
    *w = iw;
    *h = ih;
}

bool backend_next_event(backend_event* out) {
    sdl_controllers_frame();
    SDL_Event e;
    while (SDL_PollEvent(&e)) translate(e);
    sdl_controllers_report();
    if (pending.empty()) return false;
    *out = pending.front();
    pending.pop_front();
    return true;
}

void sdl_window_frame() {
    if (fullscreen_deadline == 0) return;
    int real_w = 0, real_h = 0, w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (!real_window_size(&real_w, &real_h) || (real_w == w && real_h == h)) {
        fullscreen_deadline = 0;
        return;
    }
    if (!SDL_TICKS_PASSED(SDL_GetTicks(), fullscreen_deadline)) return;
    fullscreen_deadline = 0;
    wm_fullscreen = false;
    if (fullscreen) cover_display();
}

// Only the error box has an icon, the warning sign; the status box and the
// fatal box are a title, a text and OK alone (on Windows, flags without an
// icon's show none).
void backend_show_box(const char* text, const char* title, bool warning) {
    const Uint32 flags = warning ? SDL_MESSAGEBOX_WARNING : 0;
    // The box may not go behind a full-screen window, and it needs the
    // pointer.
    const bool sdl_fullscreen =
        window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    if (window) SDL_SetWindowGrab(window, SDL_FALSE);
    if (sdl_fullscreen) SDL_SetWindowFullscreen(window, 0);
    if (SDL_ShowSimpleMessageBox(flags, title, text, window) != 0) {
        std::fprintf(stderr, "%s: %s\n", title, text);
    }
    // What the player typed or clicked while the box was up was meant for
    // the box. Where the box does not take the keyboard (X without a window
    // manager) it waits in the game window's queue, and the first typed key
    // would end the game: it goes, the window's own events stay.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
    if (sdl_fullscreen) request_fullscreen();
    if (window) update_grab();
}

// No destructor runs: the game's state stays as it was, and nothing is
// left that could still read it.
void backend_end_process(int32_t code) {
    sdl_shut_down();
    std::fflush(stdout);
    std::_Exit(code);
}
