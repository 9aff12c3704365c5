// SPDX-License-Identifier: GPL-2.0-or-later
// The thread's message queue: platform/common/window.cpp fills it from the
// SDL and web back-ends' events, the simulation from its script.
//
// It keeps the one rule of a window message queue that matters to a game
// that takes a single message per frame: mouse movement never piles up. At most
// one WM_MOUSEMOVE waits in the queue; a newer move rewrites it in place, so
// the frame that takes it gets the latest position. The move may thus come
// out ahead of a button message posted between the two moves; nothing reads
// a position from the button messages. The waiting move is found in one
// step, however many other messages wait before it.
//
// A request to end (a signal, a recording that cannot be written;
// platform/common/queue_quit.h) becomes the quit message at the next take.
#pragma once

#include "platform/common/queue_quit.h"
#include "platform/platform.h"

// Called by the event translation, the quit message and the simulation.
void queue_post(const plat_msg& msg);
// Called by plat_peek_message.
bool queue_take(plat_msg* out);
// Called by services_reset; forgets a request to end too.
void queue_clear();
// Called by the simulation's frame limit.
uint32_t queue_length();
