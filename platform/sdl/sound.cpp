// SPDX-License-Identifier: GPL-2.0-or-later
// The SDL back-end's audio: SDL's audio thread plays the common ring
// (platform/common/audio_ring.h) at most AUDIO_PLAY_STEP samples a step.

#include <SDL.h>

#include "platform/common/audio_ring.h"
#include "platform/common/backend.h"
#include "platform/sdl/sdl_backend.h"

namespace {

SDL_AudioDeviceID audio_device;

void audio_callback(void*, Uint8* out, int len) {
    audio_ring_play(out, static_cast<uint32_t>(len));
}

}  // namespace

// No audio output device at all is no driver; a device that exists but
// cannot be opened is taken (backend_open_audio). A count of -1 means the
// driver cannot list its devices, which is not the same as none.
bool backend_audio_probe() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (SDL_GetNumAudioDevices(0) == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

bool backend_open_audio(uint8_t*, uint32_t) {
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_U8;
    want.channels = 1;
    want.samples = AUDIO_PLAY_STEP;
    want.callback = audio_callback;
    audio_device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    return audio_device != 0;
}

void backend_start_audio() { SDL_PauseAudioDevice(audio_device, 0); }

uint32_t backend_audio_position() { return audio_ring_cursor(); }

void sdl_close_audio() {
    if (audio_device == 0) return;
    SDL_CloseAudioDevice(audio_device);
    audio_device = 0;
}
