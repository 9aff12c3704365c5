// The platform on SDL2.
//
// The picture path: the game writes 8-bit palette indices straight into one
// block of screen memory (800 x 600, pitch 800). Once a frame, right after
// the frame-rate line, plat_dd_show shows that block through the 256-entry
// palette, scaled to the largest rectangle that fits the window's real size
// with its aspect kept, centred, black around it (platform/common/fit.h).
// Two ways lead there:
// - with a GPU, the palette turns the block into 32-bit pixels of a
//   streaming texture, and the renderer scales the texture;
// - where SDL's accelerated renderer is only a software GL driver
//   (llvmpipe and the like), that driver would cost far more than the game
//   itself, so the palette lookup writes the scaled picture straight into
//   the window's own surface, which SDL hands to the window system as it is.
// No vertical sync: the 16 ms frame clock alone paces the game.
//
// The window asks for full screen. Where no window manager grants it (a
// bare X server), SDL still believes the window covers the display; the
// back-end notices that the real size stayed behind and covers the display
// with a borderless window of its own instead.
//
// The sound path: one ring of samples stands for the primary buffer. SDL's
// audio thread plays it from the play cursor onward, at most 512 samples a
// step; the game's block pump writes 1024-byte blocks just ahead of that
// cursor.

#include <SDL.h>
#include <SDL_opengl.h>
#include <SDL_syswm.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/common/fit.h"
#include "platform/common/queue.h"
#include "platform/common/recorder.h"
#include "platform/platform.h"

namespace {

constexpr int SCREEN_W = 800;
constexpr int SCREEN_H = 600;

SDL_Window* window;
bool fullscreen = true;     // what the player asked for; Alt+Enter switches
bool wm_fullscreen = true;  // false once a full-screen request went ungranted
Uint32 fullscreen_deadline;  // while nonzero, the grant is still awaited
bool has_focus;
bool alt_held;  // the left Alt key was down at the last key press

// The accelerated path: a streaming texture scaled by the renderer.
SDL_Renderer* renderer;
SDL_Texture* texture;
// The window-surface path: the surface last drawn on, and how it was set up.
bool surface_path;
SDL_Surface* surface_seen;
int surface_w, surface_h;
bool surface_dirty = true;          // the window changed size, or the palette
std::array<uint32_t, 256> surface_palette{};  // in the surface's pixel format
std::vector<uint16_t> surface_columns;         // picture column of each window column

std::vector<uint8_t> screen;
std::array<uint32_t, 256> palette{};  // ARGB8888, as the texture takes it
std::array<uint32_t, 256> pending_palette{};

// The timer: the mutex keeps a tick and timer_stop apart, so that no tick
// runs once the timer has been killed.
std::mutex timer_mutex;
SDL_TimerID timer_id;
plat_timer_proc timer_proc;
uintptr_t timer_user;

uint32_t passes;  // calls of plat_peek_message, as the recorder counts them


// A mouse event's window point as the client point the game sees.
uint32_t client_lparam(int x, int y) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return fit_client_lparam(fit_picture(w, h), x, y);
}

void post(uint32_t message, uint32_t wparam, uint32_t lparam) {
    queue_post(plat_msg{1, message, wparam, lparam});
}

// In full screen the pointer stays inside the window, as players of the
// genre expect; it is free while the window is windowed or without focus.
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

// Called once a frame while a full-screen request waits for its grant.
void check_fullscreen_grant() {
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

void toggle_fullscreen() {
    fullscreen = !fullscreen;
    if (fullscreen) {
        request_fullscreen();
    } else {
        fullscreen_deadline = 0;
        SDL_SetWindowFullscreen(window, 0);
        SDL_SetWindowBordered(window, SDL_TRUE);
        SDL_SetWindowResizable(window, SDL_TRUE);
        SDL_SetWindowSize(window, SCREEN_W, SCREEN_H);
        SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED,
                              SDL_WINDOWPOS_CENTERED);
    }
    update_grab();
}

// The keys that type a character under Windows arrive as WM_CHAR:
// every text input, and Escape, Enter, Backspace and Tab, which SDL reports
// only as key presses, and Ctrl+A to Ctrl+Z, which type the control codes
// 1 to 26 there and which SDL's text input drops. With the left Alt key
// held a key types no character there (it makes a system key instead), and
// Alt+Enter is the full-screen switch.
void key_down(const SDL_KeyboardEvent& key) {
    const SDL_Keycode k = key.keysym.sym;
    if ((k == SDLK_RETURN || k == SDLK_KP_ENTER) && (key.keysym.mod & KMOD_ALT)) {
        if (!key.repeat) toggle_fullscreen();
        return;
    }
    // SDL sends a key's text right after its press; by the time the frame
    // takes the events the Alt key may be up again, so its state is kept
    // from the press itself.
    alt_held = (key.keysym.mod & KMOD_LALT) != 0;
    if (alt_held) return;
    if ((key.keysym.mod & KMOD_CTRL) && !(key.keysym.mod & KMOD_ALT) &&
        k >= SDLK_a && k <= SDLK_z) {
        post(WM_CHAR, static_cast<uint32_t>(k - SDLK_a + 1), 1);
        return;
    }
    switch (k) {
    case SDLK_ESCAPE: post(WM_CHAR, 27, 1); break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: post(WM_CHAR, 13, 1); break;
    case SDLK_BACKSPACE: post(WM_CHAR, 8, 1); break;
    case SDLK_TAB: post(WM_CHAR, 9, 1); break;
    default: break;
    }
}

void text_input(const char* utf8) {
    if (alt_held) return;
    // One message per character: count the lead bytes of the UTF-8 text.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
         *p; ++p) {
        if ((*p & 0xC0) != 0x80) post(WM_CHAR, *p, 1);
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
        surface_dirty = true;
        break;
    default:
        break;
    }
}

// Every point of the window is a point of the game's client area (clamped
// into it), so moves and presses anywhere in the window count.
void translate(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        post(WM_DESTROY, 0, 0);
        break;
    case SDL_WINDOWEVENT:
        window_event(e.window);
        break;
    case SDL_MOUSEMOTION:
        post(WM_MOUSEMOVE, 0, client_lparam(e.motion.x, e.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        const uint32_t lp = client_lparam(e.button.x, e.button.y);
        if (e.button.button == SDL_BUTTON_LEFT) {
            post(down ? WM_LBUTTONDOWN : WM_LBUTTONUP, 0, lp);
        } else if (e.button.button == SDL_BUTTON_RIGHT) {
            post(down ? WM_RBUTTONDOWN : WM_RBUTTONUP, 0, lp);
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
        break;
    }
}

Uint32 timer_callback(Uint32 interval, void*) {
    std::lock_guard<std::mutex> lock(timer_mutex);
    if (timer_proc) recorder_run_tick(timer_proc, timer_user);
    return interval;
}

}  // namespace

// ---- window, messages, boxes, cursor -----------------------------------------

bool plat_register_class(const char*) { return true; }

// SDL falls back to drivers that show nothing when there is no display; a
// game that runs unseen must not start, unless the user asked for such a
// driver by name.
bool invisible_video_driver() {
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (asked && *asked) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && (SDL_strcmp(driver, "offscreen") == 0 ||
                      SDL_strcmp(driver, "dummy") == 0);
}

plat_window plat_create_window(const char*, const char* title, int32_t,
                               int32_t, int32_t, int32_t) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 0;
    if (invisible_video_driver()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return 0;
    }
    window = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED,
                              SDL_WINDOWPOS_UNDEFINED, SCREEN_W, SCREEN_H,
                              SDL_WINDOW_HIDDEN | SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (!window) return 0;
    SDL_StartTextInput();
    return 1;
}

void plat_show_window(plat_window, int32_t) {
    if (!window) return;
    SDL_ShowWindow(window);
    // The window was made full screen; from here on it is seen whether
    // anything granted that.
    request_fullscreen();
    has_focus = (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
    update_grab();
}

void plat_show_cursor(bool show) {
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

bool plat_peek_message(plat_msg* out) {
    SDL_Event e;
    ++passes;
    while (SDL_PollEvent(&e)) translate(e);
    if (!queue_take(out)) return false;
    recorder_take(passes, *out);
    return true;
}

void plat_translate_message(const plat_msg*) {}

int32_t plat_def_window_proc(plat_window, uint32_t, uint32_t, uint32_t) {
    return 0;
}

void plat_post_quit_message(int32_t code) {
    queue_post(plat_msg{0, WM_QUIT, static_cast<uint32_t>(code), 0});
}

void plat_message_box(plat_window, const char* text, const char* title,
                      uint32_t style) {
    const Uint32 flags = (style & MB_ICONWARNING) ? SDL_MESSAGEBOX_WARNING
                                                  : SDL_MESSAGEBOX_INFORMATION;
    // The box may not go behind a full-screen window, and it needs the
    // pointer.
    const bool sdl_fullscreen =
        window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    if (window) SDL_SetWindowGrab(window, SDL_FALSE);
    if (sdl_fullscreen) SDL_SetWindowFullscreen(window, 0);
    if (SDL_ShowSimpleMessageBox(flags, title, text, window) != 0) {
        std::fprintf(stderr, "%s: %s\n", title, text);
    }
    if (sdl_fullscreen) request_fullscreen();
    if (window) update_grab();
}

void plat_exit_process(int32_t code) {
    // SDL goes first, so that its audio thread no longer reads the sound
    // ring when the process ends; then no destructor runs.
    SDL_Quit();
    std::fflush(stdout);
    std::_Exit(code);
}

void* plat_alloc(uint32_t size) { return std::malloc(size ? size : 1); }

// ---- files -------------------------------------------------------------------

struct plat_file {
    SDL_RWops* rw;
};

plat_file* plat_file_open(const char* name) {
    SDL_RWops* rw = SDL_RWFromFile(name, "rb");
    return rw ? new plat_file{rw} : nullptr;
}

uint32_t plat_file_read(plat_file* file, void* out, uint32_t size) {
    return static_cast<uint32_t>(SDL_RWread(file->rw, out, 1, size));
}

uint64_t plat_file_size(plat_file* file) {
    const Sint64 size = SDL_RWsize(file->rw);
    return size < 0 ? 0 : static_cast<uint64_t>(size);
}

int32_t plat_file_seek(plat_file* file, uint64_t offset) {
    if (offset > plat_file_size(file)) return PLAT_FAIL;
    return SDL_RWseek(file->rw, static_cast<Sint64>(offset), RW_SEEK_SET) < 0 ? PLAT_FAIL
                                                                                : PLAT_OK;
}

void plat_file_close(plat_file* file) {
    SDL_RWclose(file->rw);
    delete file;
}

// ---- timer -------------------------------------------------------------------

int32_t plat_time_begin_period(uint32_t) { return PLAT_OK; }
int32_t plat_time_end_period(uint32_t) { return PLAT_OK; }

uint32_t plat_time_set_event(uint32_t delay_ms, uint32_t, plat_timer_proc proc,
                             uintptr_t user) {
    if (SDL_InitSubSystem(SDL_INIT_TIMER) != 0) return 0;
    {
        std::lock_guard<std::mutex> lock(timer_mutex);
        timer_proc = proc;
        timer_user = user;
    }
    timer_id = SDL_AddTimer(delay_ms, timer_callback, nullptr);
    if (timer_id == 0) {
        std::lock_guard<std::mutex> lock(timer_mutex);
        timer_proc = nullptr;
        return 0;
    }
    return static_cast<uint32_t>(timer_id);
}

int32_t plat_time_kill_event(uint32_t) {
    // A tick held at the gate must get through, or it would hold the mutex
    // for ever. This is the first step of shutdown: the recording is done.
    recorder_gate_open();
    recorder_flush();
    {
        std::lock_guard<std::mutex> lock(timer_mutex);
        timer_proc = nullptr;
    }
    SDL_RemoveTimer(timer_id);
    timer_id = 0;
    return PLAT_OK;
}

void plat_wait_tick(const std::atomic<uint8_t>& ready) {
    recorder_gate_open();
    ready.wait(0);
}

void plat_pass_end(uint64_t (*checkpoint)(), bool game_over) {
    recorder_threaded_pass_end(passes, checkpoint, game_over);
}

// ---- display -----------------------------------------------------------------

int32_t plat_dd_create() { return window ? PLAT_OK : DDERR_GENERIC; }

int32_t plat_dd_set_cooperative_level(plat_window, uint32_t) { return PLAT_OK; }

namespace {

// True when the renderer draws on the CPU: SDL's own software renderer, or
// an OpenGL one whose driver is a software rasteriser.
bool renderer_is_software(SDL_Renderer* r) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) != 0) return false;
    if (info.flags & SDL_RENDERER_SOFTWARE) return true;
    if (!SDL_GL_GetCurrentContext()) return false;
    using get_string_fn = const GLubyte*(APIENTRY*)(GLenum);
    const auto get_string =
        reinterpret_cast<get_string_fn>(SDL_GL_GetProcAddress("glGetString"));
    if (!get_string) return false;
    const char* name = reinterpret_cast<const char*>(get_string(GL_RENDERER));
    if (!name) return false;
    for (const char* soft : {"llvmpipe", "softpipe", "Software", "software", "swrast"}) {
        if (SDL_strstr(name, soft)) return true;
    }
    return false;
}

// The window's own surface, drawn on by the CPU and handed to the window
// system as it is.
bool use_window_surface() {
    const SDL_Surface* s = SDL_GetWindowSurface(window);
    if (!s || s->format->BytesPerPixel != 4) return false;
    surface_path = true;
    surface_dirty = true;
    return true;
}

bool use_renderer(Uint32 flags) {
    renderer = SDL_CreateRenderer(window, -1, flags);
    if (!renderer) return false;
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                SDL_TEXTUREACCESS_STREAMING, SCREEN_W, SCREEN_H);
    return texture != nullptr;
}

void present_with_renderer() {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return;
    for (int y = 0; y < SCREEN_H; ++y) {
        const uint8_t* src = screen.data() + static_cast<size_t>(y) * SCREEN_W;
        uint32_t* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) +
                                                    static_cast<size_t>(y) * pitch);
        for (int x = 0; x < SCREEN_W; ++x) dst[x] = palette[src[x]];
    }
    SDL_UnlockTexture(texture);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    const fit_rect f = fit_picture(w, h);
    const SDL_Rect dst{f.x, f.y, f.w, f.h};
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &dst);
    SDL_RenderPresent(renderer);
}

// A new surface (the window changed size) is cleared once, so that the
// bars around the picture are black; the palette is mapped into its format
// and the picture's column of each window column is worked out.
void prepare_surface(SDL_Surface* s, const fit_rect& f) {
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
    for (int i = 0; i < 256; ++i) {
        const uint32_t c = palette[i];
        surface_palette[i] = SDL_MapRGB(s->format, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
    }
    surface_columns.resize(static_cast<size_t>(f.w));
    for (int x = 0; x < f.w; ++x) {
        surface_columns[x] = static_cast<uint16_t>(static_cast<int64_t>(x) * SCREEN_W / f.w);
    }
    surface_seen = s;
    surface_w = s->w;
    surface_h = s->h;
    surface_dirty = false;
}

// One window row of the picture: each window column through its picture
// column and the palette. The window system reads the surface right after
// each frame, so its memory lies in another core's cache: stores that skip
// the cache (where the processor has them) spare fetching every line back
// before it is overwritten, which otherwise is most of the time here.
void scale_row(uint32_t* dst, const uint8_t* src, const uint16_t* col, int n) {
    const uint32_t* pal = surface_palette.data();
    int x = 0;
#if defined(__SSE2__)
    for (; x < n && (reinterpret_cast<uintptr_t>(dst + x) & 15) != 0; ++x) {
        dst[x] = pal[src[col[x]]];
    }
    for (; x + 4 <= n; x += 4) {
        const __m128i four =
            _mm_setr_epi32(static_cast<int>(pal[src[col[x]]]), static_cast<int>(pal[src[col[x + 1]]]),
                           static_cast<int>(pal[src[col[x + 2]]]), static_cast<int>(pal[src[col[x + 3]]]));
        _mm_stream_si128(reinterpret_cast<__m128i*>(dst + x), four);
    }
#endif
    for (; x < n; ++x) dst[x] = pal[src[col[x]]];
}

// The same at the picture's own size, where each window column is its
// picture column: eight pixels come from one load of the screen row.
void convert_row(uint32_t* dst, const uint8_t* src, int n) {
    const uint32_t* pal = surface_palette.data();
    int x = 0;
#if defined(__SSE2__)
    for (; x < n && (reinterpret_cast<uintptr_t>(dst + x) & 15) != 0; ++x) dst[x] = pal[src[x]];
    for (; x + 8 <= n; x += 8) {
        uint64_t e;
        std::memcpy(&e, src + x, 8);
        const __m128i lo = _mm_setr_epi32(
            static_cast<int>(pal[e & 255]), static_cast<int>(pal[(e >> 8) & 255]),
            static_cast<int>(pal[(e >> 16) & 255]), static_cast<int>(pal[(e >> 24) & 255]));
        const __m128i hi = _mm_setr_epi32(
            static_cast<int>(pal[(e >> 32) & 255]), static_cast<int>(pal[(e >> 40) & 255]),
            static_cast<int>(pal[(e >> 48) & 255]), static_cast<int>(pal[e >> 56]));
        _mm_stream_si128(reinterpret_cast<__m128i*>(dst + x), lo);
        _mm_stream_si128(reinterpret_cast<__m128i*>(dst + x + 4), hi);
    }
#endif
    for (; x < n; ++x) dst[x] = pal[src[x]];
}

// Nearest-neighbour scaling, straight into the window's surface.
void present_to_surface() {
    SDL_Surface* s = SDL_GetWindowSurface(window);
    if (!s) return;
    const fit_rect f = fit_picture(s->w, s->h);
    if (f.w == 0) return;
    const bool fresh = surface_dirty || s != surface_seen || s->w != surface_w ||
                       s->h != surface_h;
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
    if (fresh) prepare_surface(s, f);
    uint8_t* base = static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(f.y) * s->pitch +
                    static_cast<size_t>(f.x) * 4;
    for (int y = 0; y < f.h; ++y) {
        const int sy = static_cast<int>(static_cast<int64_t>(y) * SCREEN_H / f.h);
        uint32_t* dst = reinterpret_cast<uint32_t*>(base + static_cast<size_t>(y) * s->pitch);
        const uint8_t* src = screen.data() + static_cast<size_t>(sy) * SCREEN_W;
        if (f.w == SCREEN_W) {
            convert_row(dst, src, f.w);
        } else {
            scale_row(dst, src, surface_columns.data(), f.w);
        }
    }
#if defined(__SSE2__)
    _mm_sfence();
#endif
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    if (fresh) {
        SDL_UpdateWindowSurface(window);
    } else {
        const SDL_Rect r{f.x, f.y, f.w, f.h};
        SDL_UpdateWindowSurfaceRects(window, &r, 1);
    }
}

}  // namespace

// The accelerated renderer where there is a GPU behind it; otherwise, and
// unless the user named a renderer (SDL_RENDER_DRIVER), the window surface.
int32_t plat_dd_set_display_mode(uint32_t w, uint32_t h, uint32_t bpp) {
    if (w != SCREEN_W || h != SCREEN_H || bpp != 8) return DDERR_UNSUPPORTEDMODE;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // A window surface, ours or the software renderer's, goes to the window
    // system as it is; SDL would otherwise back it with a texture of an
    // accelerated renderer, which is the very cost to be spared.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool chosen = named && *named;
    if (use_renderer(0)) {
        if (chosen || !renderer_is_software(renderer)) return PLAT_OK;
    }
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    texture = nullptr;
    renderer = nullptr;
    if (use_window_surface()) return PLAT_OK;
    return use_renderer(SDL_RENDERER_SOFTWARE) ? PLAT_OK : DDERR_GENERIC;
}

int32_t plat_dd_create_surface(const plat_surface_desc*) {
    screen.assign(static_cast<size_t>(SCREEN_W) * SCREEN_H, 0);
    return PLAT_OK;
}

int32_t plat_dd_get_attached_surface(uint32_t) { return PLAT_OK; }

int32_t plat_dd_lock(plat_surface_desc* desc) {
    if (screen.empty()) return DDERR_GENERIC;
    desc->surface = screen.data();
    desc->pitch = SCREEN_W;
    desc->width = SCREEN_W;
    desc->height = SCREEN_H;
    return PLAT_OK;
}

int32_t plat_dd_restore() { return PLAT_OK; }
int32_t plat_dd_unlock() { return PLAT_OK; }

int32_t plat_dd_create_palette(uint32_t, const uint8_t* e) {
    for (int i = 0; i < 256; ++i) {
        pending_palette[i] = 0xFF000000u | (uint32_t(e[4 * i]) << 16) |
                             (uint32_t(e[4 * i + 1]) << 8) | e[4 * i + 2];
    }
    return PLAT_OK;
}

int32_t plat_dd_set_palette() {
    palette = pending_palette;
    surface_dirty = true;
    return PLAT_OK;
}

void plat_dd_show() {
    if (!window) return;
    check_fullscreen_grant();
    if (surface_path) {
        present_to_surface();
    } else if (texture) {
        present_with_renderer();
    }
}

// ---- sound -------------------------------------------------------------------

namespace {

// The ring: a whole number of 1024-byte blocks, and enough of them that the
// pump's block is never the one being played.
constexpr uint32_t SOUND_BUFFER_BYTES = 65536;
static_assert(SOUND_BUFFER_BYTES % 1024 == 0 && SOUND_BUFFER_BYTES >= 8192);
// The play cursor moves on at most this many samples at a time, so that
// the pump, which looks at it every 16 ms, sees where playing stands.
constexpr uint32_t PLAY_STEP = 512;
constexpr uint32_t BLOCK = 1024;

SDL_AudioDeviceID audio_device;
std::vector<uint8_t> sound_ring;
// Written by the audio thread, read by the pump on the timer thread.
std::atomic<uint32_t> play_cursor;
uint32_t locked_offset;  // of the region between lock and unlock

// With TAV_AUDIO_CHECK set, every block the audio thread begins to play
// must have been written since the cursor last left it; what was not is
// counted and reported at exit. The check begins with the first block that
// the pump (on the timer thread) writes: before that the ring holds the
// silence it was made with and the first block of the song. Everything
// here is touched under the audio device's lock.
struct play_check {
    bool on = false;
    SDL_threadID start_thread = 0;  // the thread that made the ring
    int32_t first_block = -1;       // where checking begins
    bool armed = false;
    std::vector<uint8_t> written;   // per block: written since last played
    uint32_t played = 0;
    uint32_t unwritten = 0;
};
play_check check;

void report_check() {
    std::fprintf(stderr, "audio check: %u blocks played, %u not written since last played\n",
                 check.played, check.unwritten);
}

void check_play(uint32_t at, uint32_t n) {
    const uint32_t block = at / BLOCK;
    if (at % BLOCK == 0) {
        if (!check.armed && static_cast<int32_t>(block) == check.first_block) {
            check.armed = true;
        }
        if (check.armed) {
            ++check.played;
            if (!check.written[block]) ++check.unwritten;
        }
    }
    if ((at + n) % BLOCK == 0) check.written[block] = 0;
}

void check_write(uint32_t offset, uint32_t bytes) {
    if (check.first_block < 0 && SDL_ThreadID() != check.start_thread) {
        check.first_block = static_cast<int32_t>(offset / BLOCK);
    }
    for (uint32_t b = offset / BLOCK; b * BLOCK < offset + bytes && b < check.written.size(); ++b) {
        check.written[b] = 1;
    }
}

// SDL runs this on its audio thread holding the device's lock. Each step
// ends at a multiple of PLAY_STEP, so no step runs over a block's end.
void audio_callback(void*, Uint8* out, int len) {
    uint32_t cursor = play_cursor.load(std::memory_order_relaxed);
    const uint32_t size = static_cast<uint32_t>(sound_ring.size());
    uint32_t left = static_cast<uint32_t>(len);
    while (left > 0) {
        const uint32_t n = std::min(left, PLAY_STEP - cursor % PLAY_STEP);
        std::memcpy(out, sound_ring.data() + cursor, n);
        if (check.on) check_play(cursor, n);
        out += n;
        left -= n;
        cursor += n;
        if (cursor == size) cursor = 0;
        play_cursor.store(cursor, std::memory_order_release);
    }
}

}  // namespace

// No audio output device at all is no driver; a device that exists but
// cannot be opened is taken (DSERR_ALLOCATED, below). A count of -1 means
// the driver cannot list its devices, which is not the same as none.
int32_t plat_ds_create() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return DSERR_NODRIVER;
    if (SDL_GetNumAudioDevices(0) == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return DSERR_NODRIVER;
    }
    return PLAT_OK;
}

int32_t plat_ds_set_cooperative_level(plat_window, uint32_t) { return PLAT_OK; }

int32_t plat_ds_create_buffer(uint32_t) {
    sound_ring.assign(SOUND_BUFFER_BYTES, 128);
    play_cursor = 0;
    check = play_check{};
    if (std::getenv("TAV_AUDIO_CHECK")) {
        check.on = true;
        check.start_thread = SDL_ThreadID();
        check.written.assign(SOUND_BUFFER_BYTES / BLOCK, 0);
        std::atexit(report_check);
    }
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_U8;
    want.channels = 1;
    want.samples = PLAY_STEP;
    want.callback = audio_callback;
    audio_device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    return audio_device ? PLAT_OK : DSERR_ALLOCATED;
}

int32_t plat_ds_set_format(const plat_wave_format*) { return PLAT_OK; }

int32_t plat_ds_get_caps(uint32_t* buffer_bytes) {
    *buffer_bytes = static_cast<uint32_t>(sound_ring.size());
    return PLAT_OK;
}

int32_t plat_ds_play(uint32_t) {
    SDL_PauseAudioDevice(audio_device, 0);
    return PLAT_OK;
}

int32_t plat_ds_get_position(uint32_t* play, uint32_t* write) {
    *play = play_cursor.load(std::memory_order_acquire);
    *write = *play;
    return PLAT_OK;
}

int32_t plat_ds_lock(uint32_t offset, uint32_t bytes, uint8_t** p1,
                     uint32_t* n1, uint8_t** p2, uint32_t* n2) {
    const uint32_t size = static_cast<uint32_t>(sound_ring.size());
    if (offset >= size || bytes > size) return DSERR_INVALIDPARAM;
    // Held until the unlock: the audio thread never reads a half-written block.
    SDL_LockAudioDevice(audio_device);
    const uint32_t first = bytes < size - offset ? bytes : size - offset;
    *p1 = sound_ring.data() + offset;
    *n1 = first;
    *p2 = first < bytes ? sound_ring.data() : nullptr;
    *n2 = bytes - first;
    locked_offset = offset;
    return PLAT_OK;
}

int32_t plat_ds_unlock(uint8_t*, uint32_t n1, uint8_t*, uint32_t n2) {
    if (check.on) {
        check_write(locked_offset, n1);
        if (n2) check_write(0, n2);
    }
    SDL_UnlockAudioDevice(audio_device);
    return PLAT_OK;
}

int32_t plat_ds_restore() { return PLAT_OK; }

void plat_sfx_trace(const char*, uint16_t, uint32_t) {}
