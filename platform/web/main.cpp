// SPDX-License-Identifier: GPL-2.0-or-later
// tav in a web page: the page calls main once the player has clicked.

#include "app/app.h"
#include "platform/web/web.h"

int main() {
    const int32_t code = WinMain(0, 0, "", 1);
    web_game_ended(code);
    return code;
}
