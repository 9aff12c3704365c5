// SPDX-License-Identifier: GPL-2.0-or-later
// tav: the game on SDL2.

#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/app.h"
#include "platform/common/data_dir.h"
#include "platform/common/recording.h"
#include "platform/sdl/options.h"
#include "platform/sdl/sdl_backend.h"

#ifndef TAV_DATA_RELATIVE
#define TAV_DATA_RELATIVE ""
#endif

int main(int argc, char** argv) {
    const int done = sdl_parse_options(argc, argv, &sdl_chosen, stdout, stderr);
    if (done >= 0) return done;
    // Quiet means SDL's silent output: the game plays on unchanged, and no
    // box says that the sound is missing.
    if (sdl_chosen.no_sound) {
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    }
    sdl_start_up();
    // The recording is named from where the player started the game.
    std::error_code ec;
    if (!sdl_chosen.record.empty()) {
        const std::filesystem::path p = std::filesystem::absolute(sdl_chosen.record, ec);
        if (!ec) sdl_chosen.record = p.string();
        if (!recorder_open(sdl_chosen.record.c_str())) {
            std::fprintf(stderr, "tav: cannot write the recording %s\n",
                         sdl_chosen.record.c_str());
            sdl_shut_down();
            return 2;
        }
    }
    char* base = SDL_GetBasePath();
    data_dir_enter(base ? base : "", TAV_DATA_RELATIVE);
    SDL_free(base);
    const int32_t code = WinMain(0, 0, "", 1);
    sdl_shut_down();
    return code;
}
