// SPDX-License-Identifier: GPL-2.0-or-later
// What a back-end's entry asks of the recorder (platform/common/recorder.h),
// with none of platform/platform.h's names: start a recording, or listen
// for the checkpoints without one.
#pragma once

#include <cstdint>

// Starts a recording into `path`, which is created at once (with the
// comments only) and written as the game goes. `about`, when given, is
// more comment lines for the top, each starting with "# " and ending with a
// line break; `who` names the program in the message about a write that
// failed. False, with nothing recorded, when the file cannot be created or
// is not a regular file.
bool recorder_open(const char* path, const char* about = nullptr, const char* who = "tav");
// Checkpoints without a file: `listener` gets every 60th pass's hash (the
// web page shows them to its test).
void recorder_on_check(void (*listener)(uint32_t pass, uint64_t hash));
// The end of the recording (the first step of shutdown): writes the rest
// and the closing comment, and closes the file. False when a write of the
// recording failed, now or before (said once, on standard error); true
// when all was written or nothing was recorded. Later calls give the same.
bool recorder_flush();
// `hook` runs once, at the end of the first pass after the player ship was
// lost, once the recording has been written (the web page then offers it).
// platform/common/window.cpp's plat_pass_end calls it.
void recorder_on_game_over(void (*hook)());
