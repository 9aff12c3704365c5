// SPDX-License-Identifier: GPL-2.0-or-later
// A render device that is reset under the game, for the SDL game under
// Xvfb (sdl_device_reset_test.cpp), preloaded into it: after the
// TAV_TEST_RESET_AT-th frame shown, the texture that the game made last is
// lost as a reset device loses it (every lock of it fails from then on),
// and SDL_RENDER_DEVICE_RESET is pushed, as SDL pushes it. The game's
// other calls go to SDL as they are.

#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

SDL_Texture* made;  // the texture the game made last
SDL_Texture* lost;  // the one the reset took
int shown;

template <class F>
F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

SDL_Texture* SDL_CreateTexture(SDL_Renderer* r, Uint32 format, int access, int w, int h) {
    static const auto create =
        next<SDL_Texture* (*)(SDL_Renderer*, Uint32, int, int, int)>("SDL_CreateTexture");
    made = create(r, format, access, w, h);
    return made;
}

int SDL_LockTexture(SDL_Texture* t, const SDL_Rect* rect, void** pixels, int* pitch) {
    static const auto lock =
        next<int (*)(SDL_Texture*, const SDL_Rect*, void**, int*)>("SDL_LockTexture");
    if (t && t == lost) return SDL_SetError("the render device was reset");
    return lock(t, rect, pixels, pitch);
}

void SDL_RenderPresent(SDL_Renderer* r) {
    static const auto present = next<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
    static const char* at = std::getenv("TAV_TEST_RESET_AT");
    present(r);
    if (!at || ++shown != std::atoi(at)) return;
    lost = made;
    SDL_Event e{};
    e.type = SDL_RENDER_DEVICE_RESET;
    SDL_PushEvent(&e);
    std::fprintf(stderr, "test: the render device was reset\n");
}

}  // extern "C"
