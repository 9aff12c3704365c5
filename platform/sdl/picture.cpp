// SPDX-License-Identifier: GPL-2.0-or-later
// The SDL back-end's picture.
//
// The game writes 8-bit palette indices into one block of screen memory
// (800 x 600, pitch 800; platform/common/display.cpp). Once a frame,
// right after the frame-rate line, backend_show_frame shows that block
// through the 256-entry palette, scaled to the largest rectangle that fits
// the window's real size with its aspect kept, centred, black around it
// (platform/common/fit.h). Two ways lead there:
// - with a GPU, the palette turns the block into 32-bit pixels of a
//   streaming texture, and the renderer scales the texture;
// - where SDL's accelerated renderer is only a software GL driver
//   (llvmpipe and the like), that driver would cost far more than the game
//   itself, so the palette lookup writes the scaled picture straight into
//   the window's own surface (scale.h), which SDL hands to the window
//   system as it is.
// No vertical sync: the 16 ms frame clock alone paces the game.
//
// For measuring, TAV_PICTURE_WRITE names what the scaled write writes
// (scale.h: a level, "store-limit" or "none"), or several of them, comma
// between, that the frames take in turn; and with TAV_PICTURE_TIME=FILE
// the thread's CPU time spent in the write is added up for each of them,
// from the 126th frame on (the first 2 s, the window settling, are left
// out), and at the end of the process one line for each goes to FILE:
// what was written (scale_write_name), the frames timed, their
// nanoseconds, and the median frame's (which a moment of another
// program's memory traffic does not move). Ways taken in turn meet the
// same moments of the game and of the machine.

#include <SDL.h>
#include <SDL_opengl.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/common/backend.h"
#include "platform/common/fit.h"
#include "platform/common/shot.h"
#include "platform/sdl/scale.h"
#include "platform/sdl/sdl_backend.h"

namespace {

constexpr int W = BACKEND_PICTURE_W;
constexpr int H = BACKEND_PICTURE_H;

// The accelerated path: a streaming texture scaled by the renderer.
SDL_Renderer* renderer;
SDL_Texture* texture;
// The window-surface path: the surface last drawn on, and how it was set up.
bool surface_path;
SDL_Surface* surface_seen;
int surface_w, surface_h;
bool surface_dirty = true;  // the window changed size, or the palette
bool texture_lost;          // the renderer's device was reset
// The picture last shown and its palette, for F12: the screen memory and
// the palette stay where they are for the whole run.
const uint8_t* shown_pixels;
const uint32_t* shown_palette;

// What the write writes, from TAV_PICTURE_WRITE: one way, or several in
// turn.
struct write_way {
    std::string name;         // as asked; empty for the processor's best level
    std::string written;      // what scale_write_name said
    int64_t frames = 0, ns = 0;
    std::vector<int64_t> each;  // the first frames timed, for the median
};
std::vector<write_way> ways;
size_t way_now;  // the way this frame takes
int64_t frames_shown;
// The palette in the surface's format and the area, for preparing again.
uint32_t mapped[256];
fit_rect area_fit;

const char* time_file = std::getenv("TAV_PICTURE_TIME");
constexpr int64_t UNTIMED_FRAMES = 125;
constexpr size_t KEPT_FRAMES = 1 << 16;

void read_ways() {
    const char* asked = std::getenv("TAV_PICTURE_WRITE");
    const std::string list = asked ? asked : "";
    for (size_t start = 0;;) {
        const size_t comma = list.find(',', start);
        write_way w;
        w.name = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        ways.push_back(w);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
}

int64_t thread_ns() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void prepare_way() {
    const std::string& name = ways[way_now].name;
    scale_prepare(mapped, area_fit.w, area_fit.h, name.empty() ? nullptr : name.c_str());
}

// The scaled write, in this frame's way, timed when asked: the area
// columns it wrote.
scale_span write_picture(uint8_t* area, int pitch, const uint8_t* pixels) {
    ++frames_shown;
    if (ways.size() > 1) {
        way_now = static_cast<size_t>(frames_shown) % ways.size();
        prepare_way();
    }
    if (!time_file || frames_shown <= UNTIMED_FRAMES) return scale_picture(area, pitch, pixels);
    const int64_t start = thread_ns();
    const scale_span span = scale_picture(area, pitch, pixels);
    const int64_t spent = thread_ns() - start;
    write_way& w = ways[way_now];
    w.written = scale_write_name();
    ++w.frames;
    w.ns += spent;
    if (w.each.size() < KEPT_FRAMES) w.each.push_back(spent);
    return span;
}

// True when the renderer draws on the CPU: SDL's own software renderer, or
// an OpenGL one whose driver is a software rasteriser.
bool renderer_is_software(SDL_Renderer* r) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) != 0) return false;
    if (info.flags & SDL_RENDERER_SOFTWARE) return true;
    if (!SDL_GL_GetCurrentContext()) return false;
    using get_string_fn = const GLubyte*(APIENTRY*)(GLenum);
    const auto get_string = reinterpret_cast<get_string_fn>(SDL_GL_GetProcAddress("glGetString"));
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
    const SDL_Surface* s = SDL_GetWindowSurface(sdl_window());
    if (!s || s->format->BytesPerPixel != 4) return false;
    ways.clear();
    read_ways();
    surface_path = true;
    surface_dirty = true;
    return true;
}

bool use_renderer(Uint32 flags) {
    renderer = SDL_CreateRenderer(sdl_window(), -1, flags);
    if (!renderer) return false;
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                W, H);
    return texture != nullptr;
}

void present_with_renderer(const uint8_t* pixels, const uint32_t* palette) {
    void* out = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &out, &pitch) != 0) return;
    for (int y = 0; y < H; ++y) {
        const uint8_t* src = pixels + static_cast<size_t>(y) * W;
        uint32_t* dst =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out) + static_cast<size_t>(y) * pitch);
        for (int x = 0; x < W; ++x) dst[x] = 0xFF000000u | palette[src[x]];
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
// bars around the picture are black; the palette is mapped into its format.
void prepare_surface(SDL_Surface* s, const fit_rect& f, const uint32_t* palette) {
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
    for (int i = 0; i < 256; ++i) {
        const uint32_t c = palette[i];
        mapped[i] = SDL_MapRGB(s->format, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
    }
    area_fit = f;
    prepare_way();
    surface_seen = s;
    surface_w = s->w;
    surface_h = s->h;
    surface_dirty = false;
}

void present_to_surface(const uint8_t* pixels, const uint32_t* palette) {
    SDL_Window* window = sdl_window();
    SDL_Surface* s = SDL_GetWindowSurface(window);
    if (!s) return;
    const fit_rect f = fit_picture(s->w, s->h);
    if (f.w == 0) return;
    const bool fresh =
        surface_dirty || s != surface_seen || s->w != surface_w || s->h != surface_h;
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
    if (fresh) prepare_surface(s, f, palette);
    uint8_t* area = static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(f.y) * s->pitch +
                    static_cast<size_t>(f.x) * 4;
    const scale_span span = write_picture(area, s->pitch, pixels);
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    if (fresh) {
        SDL_UpdateWindowSurface(window);
    } else if (span.w > 0) {
        // Only the columns written: the window shows the rest already.
        const SDL_Rect r{f.x + span.x, f.y, span.w, f.h};
        SDL_UpdateWindowSurfaceRects(window, &r, 1);
    }
}

}  // namespace

void sdl_picture_changed() { surface_dirty = true; }

void sdl_picture_report() {
    if (!time_file || !surface_path) return;
    FILE* f = std::fopen(time_file, "w");
    if (!f) return;
    for (write_way& w : ways) {
        if (w.each.empty()) continue;
        const auto middle = w.each.begin() + static_cast<std::ptrdiff_t>(w.each.size() / 2);
        std::nth_element(w.each.begin(), middle, w.each.end());
        std::fprintf(f, "%s %lld %lld %lld\n", w.written.c_str(), static_cast<long long>(w.frames),
                     static_cast<long long>(w.ns), static_cast<long long>(*middle));
    }
    std::fclose(f);
}

// A device reset (Direct3D loses its device when the screen's mode or the
// session changes) takes every texture with it; the texture is made again
// before the next frame. The frame rewrites all of it anyway.
void sdl_picture_lost() { texture_lost = true; }

void sdl_save_picture() {
    if (!shown_pixels) return;
    const std::string path = shot_save(shown_pixels, W, shown_palette);
    if (path.empty()) {
        std::fprintf(stderr, "tav: the picture could not be saved (folder: \"%s\")\n",
                     shot_folder().c_str());
    } else {
        std::printf("tav: picture saved as %s\n", path.c_str());
        std::fflush(stdout);
    }
}

// The accelerated renderer where there is a GPU behind it; otherwise, and
// unless the user named a renderer (SDL_RENDER_DRIVER), the window surface.
bool backend_open_display() {
    if (!sdl_window()) return false;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // A window surface, ours or the software renderer's, goes to the window
    // system as it is; SDL would otherwise back it with a texture of an
    // accelerated renderer, which is the very cost to be spared.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool chosen = named && *named;
    if (use_renderer(0)) {
        if (chosen || !renderer_is_software(renderer)) return true;
    }
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    texture = nullptr;
    renderer = nullptr;
    if (use_window_surface()) return true;
    return use_renderer(SDL_RENDERER_SOFTWARE);
}

void backend_show_frame(const uint8_t* pixels, const uint32_t* palette, bool palette_changed) {
    if (palette_changed) surface_dirty = true;
    shown_pixels = pixels;
    shown_palette = palette;
    sdl_window_frame();
    if (surface_path) {
        present_to_surface(pixels, palette);
    } else if (texture) {
        present_with_renderer(pixels, palette);
    }
}
