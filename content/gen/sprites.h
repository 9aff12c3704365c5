// SPDX-License-Identifier: GPL-2.0-or-later
// The game's sprites, drawn from shapes: each returns the finished image.
#pragma once

#include "tools/hpx.h"

namespace art {

tool::image8 make_ship();                 // FLY1: 48 x 48, nose up
tool::image8 make_shot();                 // SHOT1: 3 x 12
tool::image8 make_dart(bool flash);       // ENMY2 / ENMY21: 42 x 76, nose down
tool::image8 make_saucer(bool flash);     // ENMY3 / ENMY31: 59 x 57
tool::image8 make_impact();               // XP00: 37 x 37, centred
tool::image8 make_explosion(int frame);   // XP01..XP08: 64 x 64, frame 0 to 7
tool::image8 make_bonus();                // BONUS_1: 24 x 24
tool::image8 make_logo();                 // NUR_LOGO: 309 x 197
tool::image8 make_bunker();               // BUNK00: 128 x 96

}  // namespace art
