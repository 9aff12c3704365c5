// SPDX-License-Identifier: GPL-2.0-or-later
// The input script of tav-headless is the recording's format, which the
// SDL game and the web page replay too (platform/common/script.h); here is
// what the simulation does with it.
#pragma once

#include "platform/common/script.h"

// Hands one event of a script to the simulation for its pass.
void script_post(const script_event& e);
