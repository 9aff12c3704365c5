// SPDX-License-Identifier: GPL-2.0-or-later
// What the web build's entry (main.cpp) needs of the page beyond the narrow
// back-end (platform/common/backend.h) that web_platform.cpp writes.
#pragma once

#include <cstdint>

// Where the game played on the page is recorded, in the module's files.
constexpr const char* WEB_RECORDING = "/recording.txt";

// Called by main once WinMain has returned: the page shows its end line.
void web_game_ended(int32_t code);
// Called by main: a line about the recording played, which the page shows
// with its end line.
void web_replay_said(const char* line);
// Called at game over: the page offers the recording so far.
void web_game_over();
