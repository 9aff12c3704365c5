// SPDX-License-Identifier: GPL-2.0-or-later
// Where the game's files are: it opens "nur.rhf" and "output.vrk" by their
// bare names in the current folder. Before the game starts, a back-end
// changes to the first folder that holds nur.rhf, so that an installed
// game starts from any folder and a game unpacked anywhere starts from a
// shortcut.
#pragma once

#include <string>

// The places looked at, in this order: the current folder, TAV_DATA_DIR
// (when set and not empty), the executable's own folder, and the install's
// data folder, given relative to the executable's folder (absolute works
// too). Empty strings are skipped.
struct data_dir_places {
    std::string current;
    std::string env;
    std::string exe_folder;
    std::string installed;  // relative to exe_folder
};

// The first place whose nur.rhf opens as a regular file, exactly as it was
// looked at (not cleaned up lexically: through a link, `..` is the
// target's parent), or "" when none does.
std::string data_dir_find(const data_dir_places& places);

// The folder of the running executable, "" where it cannot be told.
std::string data_dir_exe_folder();

// Called by a back-end's main before the game starts: changes to the
// folder data_dir_find picks from the current folder, TAV_DATA_DIR, the
// executable's folder (`exe_folder`, or data_dir_exe_folder() when empty)
// and `installed` under it. Stays put when none holds nur.rhf, so that the
// game's own message about the missing archive comes as always.
void data_dir_enter(const std::string& exe_folder, const char* installed);
