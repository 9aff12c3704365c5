// SPDX-License-Identifier: GPL-2.0-or-later
// The SDL game's command line. The game itself takes none: these only
// choose how the back-end opens the window and the sound, and are read
// before the game starts.
#pragma once

#include <cstdio>
#include <string>

struct sdl_options {
    bool window = false;    // --window: start in a window, not full screen
    bool no_sound = false;  // --no-sound: SDL's silent output, no boxes
    std::string record;     // --record FILE: where the input played goes
    std::string play;       // --play FILE: the recording to replay
    bool timedemo = false;  // --timedemo: the replay as fast as it goes, timed
    bool ignore_checks = false;  // --ignore-checks: a replay plays on past a desync
};

// What main.cpp parsed; the back-end reads it when it opens the window and
// the sound.
extern sdl_options sdl_chosen;

// Called by main before anything else. Fills `out` and returns -1 when the
// game is to start; otherwise the exit code: 0 after --help (-h) or
// --version, written to `out_stream`, and 2 after a message on `err` about
// an option it does not know or one that lacks its value.
int sdl_parse_options(int argc, char** argv, sdl_options* out, std::FILE* out_stream,
                      std::FILE* err);
