// SPDX-License-Identifier: GPL-2.0-or-later
// tav: the game on SDL2.

#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/app.h"
#include "platform/common/data_dir.h"
#include "platform/common/output_file.h"
#include "platform/common/queue_quit.h"
#include "platform/common/recording.h"
#include "platform/common/replay.h"
#include "platform/common/replay_checks.h"
#include "platform/common/script.h"
#include "platform/sdl/options.h"
#include "platform/sdl/sdl_backend.h"

#ifndef TAV_DATA_RELATIVE
#define TAV_DATA_RELATIVE ""
#endif

namespace {

// The recording to replay, read before anything starts: a file that
// cannot be read or is damaged is told, and nothing starts (exit code 2).
bool read_recording(const std::string& path, script* out) {
    std::string error;
    if (!read_script_file(path.c_str(), out, &error)) {
        std::fprintf(stderr, "tav: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

void show_title(const char* title) {
    if (sdl_window()) SDL_SetWindowTitle(sdl_window(), title);
}

}  // namespace

int main(int argc, char** argv) {
    const int done = sdl_parse_options(argc, argv, &sdl_chosen, stdout, stderr);
    if (done >= 0) return done;
    script recording;
    if (!sdl_chosen.play.empty() && !read_recording(sdl_chosen.play, &recording)) return 2;
    // Quiet means SDL's silent output: the game plays on unchanged, and no
    // box says that the sound is missing. A timedemo measures the picture,
    // not the sound.
    if (sdl_chosen.no_sound || sdl_chosen.timedemo) {
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    }
    sdl_start_up();
    char* base = SDL_GetBasePath();
    // The recording is named from where the player started the game; it
    // names the data of the folder the game plays in.
    std::error_code ec;
    if (!sdl_chosen.record.empty()) {
        const std::filesystem::path p = std::filesystem::absolute(sdl_chosen.record, ec);
        if (!ec) sdl_chosen.record = p.string();
    }
    data_dir_enter(base ? base : "", TAV_DATA_RELATIVE);
    SDL_free(base);
    if (!sdl_chosen.record.empty()) {
        // Never in place of the game's own files, and only ever a regular
        // file: a FIFO would hold the game up until something read it.
        const char* why = output_file_refusal(
            sdl_chosen.record, {std::filesystem::absolute("nur.rhf", ec).string(),
                                std::filesystem::absolute("output.vrk", ec).string()});
        if (why) {
            std::fprintf(stderr, "tav: --record %s %s\n", sdl_chosen.record.c_str(), why);
            sdl_shut_down();
            return 2;
        }
        if (!recorder_open(sdl_chosen.record.c_str(), replay_data_line().c_str())) {
            std::fprintf(stderr, "tav: cannot write the recording %s (%s)\n",
                         sdl_chosen.record.c_str(), std::strerror(errno));
            sdl_shut_down();
            return 2;
        }
    }
    // A signal ends the game as a closed window does, so that the recording
    // is written to its end.
    queue_quit_on_signals();
    if (!sdl_chosen.play.empty()) {
        const std::string difference = replay_difference(recording, sdl_chosen.play, "tav");
        if (!difference.empty()) std::fprintf(stderr, "%s\n", difference.c_str());
        replay_options options;
        options.timedemo = sdl_chosen.timedemo;
        options.ignore_checks = sdl_chosen.ignore_checks;
        replay_on_title(show_title);
        replay_start(recording, options);
    }
    const int32_t code = WinMain(0, 0, "", 1);
    // A recording that could not be written has been said, and has ended
    // the game.
    const bool recorded = recorder_flush();
    sdl_shut_down();
    const std::string report = replay_report();
    if (!report.empty()) std::fputs(report.c_str(), stdout);
    return recorded ? code : 2;
}
