// SPDX-License-Identifier: GPL-2.0-or-later
// Ending the game from outside its input: what a back-end's entry and the
// recorder ask of the message queue (platform/common/queue.h), with none of
// platform/platform.h's names.
#pragma once

// The next take gives the quit message, ahead of whatever waits: the game
// then ends as after a closed window, at the end of that pass. Safe to call
// from a signal handler.
void queue_quit_soon();
// Called by a back-end's main before the game starts: SIGINT, SIGTERM and
// SIGHUP (where the system has it) call queue_quit_soon, so that the game
// ends through its own shutdown, its recording written to the end. A
// signal the process was started with ignored (nohup) stays ignored, and
// a second one before the game has taken the first (it waits in a message
// box) ends the process as the signal would.
void queue_quit_on_signals();
