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
//   system as it is. Where the X server offers OpenGL no GPU at all
//   (platform/sdl/x11.cpp), the renderer is not even made to find that out.
// No vertical sync: the 16 ms frame clock alone paces the game.
//
// For measuring, bench/cpu_xvfb has the game write the picture in other
// ways and time the write (write_bench.h), the picture path taking that
// file's calls in place of scale.h's when it asks.

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdio>
#include <string>

#include "platform/common/backend.h"
#include "platform/common/fit.h"
#include "platform/common/shot.h"
#include "platform/sdl/scale.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/write_bench.h"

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

bool measured;  // bench/cpu_xvfb asked for another write or its time
// The palette in the surface's format.
uint32_t mapped[256];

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
    measured = sdl_bench_start();
    surface_path = true;
    surface_dirty = true;
    return true;
}

SDL_Texture* make_texture() {
    return SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, W,
                             H);
}

bool use_renderer(Uint32 flags) {
    renderer = SDL_CreateRenderer(sdl_window(), -1, flags);
    if (!renderer) return false;
    texture = make_texture();
    return texture != nullptr;
}

// After a device reset the old texture is only a name: it is let go and a
// new one made, again each frame until the device lets one be made.
void remake_texture() {
    if (texture) SDL_DestroyTexture(texture);
    texture = make_texture();
    texture_lost = texture == nullptr;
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
    if (measured) {
        sdl_bench_prepare(mapped, f.w, f.h);
    } else {
        scale_prepare(mapped, f.w, f.h, cpu_best());
    }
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
    const scale_span span = measured ? sdl_bench_write(area, s->pitch, pixels)
                                     : scale_picture(area, s->pitch, pixels);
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
    // Where only a software rasteriser could draw, the renderer is not
    // even made to be asked.
    if (!chosen && sdl_x11_software_gl_only()) {
        if (use_window_surface()) return true;
        return use_renderer(SDL_RENDERER_SOFTWARE);
    }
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
    } else if (renderer) {
        if (texture_lost) remake_texture();
        if (texture) present_with_renderer(pixels, palette);
    }
}
