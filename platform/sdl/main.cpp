// tav: the game on SDL2.
//
// TAV_RECORD=FILE in the environment records the game into FILE as an
// input script that tav-headless replays (platform/common/recorder.h).

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "app/app.h"
#include "platform/common/recorder.h"

int main(int, char**) {
    const char* record = std::getenv("TAV_RECORD");
    if (record && *record && !recorder_open(record)) {
        std::fprintf(stderr, "tav: cannot write the recording %s\n", record);
        return 2;
    }
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_Init(SDL_INIT_EVENTS);
    const int32_t code = WinMain(0, 0, "", 1);
    SDL_Quit();
    return code;
}
