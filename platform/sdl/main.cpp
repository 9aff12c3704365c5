// tav: the game on SDL2.

#include <SDL.h>

#include "app/app.h"

int main(int, char**) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_Init(SDL_INIT_EVENTS);
    const int32_t code = WinMain(0, 0, "", 1);
    SDL_Quit();
    return code;
}
