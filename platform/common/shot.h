// SPDX-License-Identifier: GPL-2.0-or-later
// F12: the picture as the player sees it, 800 x 600, saved as a PNG file
// named tav-NNNN.png in the player's pictures folder.
#pragma once

#include <cstdint>
#include <string>

// Where screenshots go. On Windows the user's Pictures known folder. Else
// (and where Windows has none) $XDG_PICTURES_DIR, else the pictures folder
// named in $XDG_CONFIG_HOME/user-dirs.dirs (~/.config by default), else the
// home folder ($HOME, or on Windows the profile folder). "" when there is
// none of them.
std::string shot_folder();

// The name of the next screenshot in `folder`: tav-NNNN.png, one past the
// highest number there (from 0001), or the first free one once 9999 is
// taken. "" when every number is taken.
std::string shot_next_name(const std::string& folder);

// The picture (800 x 600 palette indices, `pitch` bytes a row) through
// `palette` (256 colours as 0x00RRGGBB) as an 8-bit indexed PNG. Never
// overwrites a file: false when `path` exists or cannot be written.
bool shot_write_png(const std::string& path, const uint8_t* pixels, int32_t pitch,
                    const uint32_t* palette);

// Called by the back-end when F12 goes down: writes the next screenshot
// into shot_folder() and returns its path, or "" when none was written.
std::string shot_save(const uint8_t* pixels, int32_t pitch, const uint32_t* palette);
