// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/sdl/options.h"

#include <cstring>

#ifndef TAV_VERSION
#define TAV_VERSION "unknown"
#endif

sdl_options sdl_chosen;

namespace {

const char usage_text[] =
    "usage: tav [--window | --fullscreen] [--no-sound] [--record FILE]\n"
    "       tav --play FILE [--timedemo] [--ignore-checks] [--window | --fullscreen]\n"
    "       tav --help | --version\n"
    "Plays TAV. The mouse steers the ship, the left button fires, and any key\n"
    "that types a character ends the game; Alt+Enter switches between full\n"
    "screen and a window, F12 saves the picture as tav-NNNN.png in the\n"
    "pictures folder.\n"
    "  --window        start in a window\n"
    "  --fullscreen    start in full screen (the default)\n"
    "  --no-sound      play in silence, with no boxes about the sound\n"
    "  --record FILE   write the input played into FILE\n"
    "  --play FILE     replay the recording FILE: Space pauses, f fast-forwards,\n"
    "                  Escape or q ends; a desync ends it with exit code 3\n"
    "  --timedemo      with --play: as fast as the machine goes, without sound;\n"
    "                  prints the passes, the seconds and the passes per second\n"
    "  --ignore-checks with --play: plays on past a desync\n"
    "  -h, --help      this help\n"
    "  --version       the version\n"
    "The game reads nur.rhf and output.vrk from the first folder that holds\n"
    "nur.rhf: the current one, $TAV_DATA_DIR, the program's own folder, the\n"
    "installed data folder.\n";

}  // namespace

int sdl_parse_options(int argc, char** argv, sdl_options* out, std::FILE* out_stream,
                      std::FILE* err) {
    *out = sdl_options{};
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
            std::fputs(usage_text, out_stream);
            return 0;
        } else if (std::strcmp(a, "--version") == 0) {
            std::fprintf(out_stream, "tav %s\n", TAV_VERSION);
            return 0;
        } else if (std::strcmp(a, "--window") == 0) {
            out->window = true;
        } else if (std::strcmp(a, "--fullscreen") == 0) {
            out->window = false;
        } else if (std::strcmp(a, "--no-sound") == 0) {
            out->no_sound = true;
        } else if (std::strcmp(a, "--record") == 0) {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                std::fprintf(err, "tav: --record needs a file name\n"
                                  "Try 'tav --help' for the options.\n");
                return 2;
            }
            // `--record --window` is a forgotten name, not a file to make
            // named "--window" (--record=FILE takes any name).
            if (argv[i + 1][0] == '-' && argv[i + 1][1] != '\0') {
                std::fprintf(err, "tav: --record needs a file name, not the option '%s'\n"
                                  "Try 'tav --help' for the options.\n", argv[i + 1]);
                return 2;
            }
            out->record = argv[++i];
        } else if (std::strncmp(a, "--record=", 9) == 0 && a[9] != '\0') {
            out->record = a + 9;
        } else if (std::strcmp(a, "--play") == 0) {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                std::fprintf(err, "tav: --play needs a file name\n"
                                  "Try 'tav --help' for the options.\n");
                return 2;
            }
            out->play = argv[++i];
        } else if (std::strncmp(a, "--play=", 7) == 0 && a[7] != '\0') {
            out->play = a + 7;
        } else if (std::strcmp(a, "--timedemo") == 0) {
            out->timedemo = true;
        } else if (std::strcmp(a, "--ignore-checks") == 0) {
            out->ignore_checks = true;
        } else {
            std::fprintf(err, "tav: unknown option '%s'\nTry 'tav --help' for the options.\n",
                         a);
            return 2;
        }
    }
    // What only a replay does, and a replay that records, are mistakes.
    if (out->play.empty() && (out->timedemo || out->ignore_checks)) {
        std::fprintf(err, "tav: %s goes with --play FILE\nTry 'tav --help' for the options.\n",
                     out->timedemo ? "--timedemo" : "--ignore-checks");
        return 2;
    }
    if (!out->play.empty() && !out->record.empty()) {
        std::fprintf(err, "tav: --play and --record do not go together\n"
                          "Try 'tav --help' for the options.\n");
        return 2;
    }
    return -1;
}
