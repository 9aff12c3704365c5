// tav: the game on SDL2.
//
// TAV_RECORD=FILE in the environment records the game into FILE as an
// input script that tav-headless replays (platform/common/recorder.h).

#include <cstdio>
#include <cstdlib>

#include "app/app.h"
#include "platform/common/recorder.h"
#include "platform/sdl/sdl_backend.h"

int main(int, char**) {
    const char* record = std::getenv("TAV_RECORD");
    if (record && *record && !recorder_open(record)) {
        std::fprintf(stderr, "tav: cannot write the recording %s\n", record);
        return 2;
    }
    sdl_start_up();
    const int32_t code = WinMain(0, 0, "", 1);
    sdl_shut_down();
    return code;
}
