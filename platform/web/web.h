// SPDX-License-Identifier: GPL-2.0-or-later
// What the web back-end's entry needs of the page beyond platform.h.
#pragma once

#include <cstdint>

// Called by main once WinMain has returned: the page shows its end line.
void web_game_ended(int32_t code);
