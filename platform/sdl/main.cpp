// tav: the game on SDL2.

#include "app/app.h"
#include "platform/sdl/sdl_backend.h"

int main(int, char**) {
    sdl_start_up();
    const int32_t code = WinMain(0, 0, "", 1);
    sdl_shut_down();
    return code;
}
