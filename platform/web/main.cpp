// SPDX-License-Identifier: GPL-2.0-or-later
// tav in a web page: the page calls main once the player has clicked, with
// "--play FILE" when the player chose a recording to play (the page wrote
// it into the module's files); otherwise the game is recorded into
// /recording.txt, which the page offers at game over and once the game
// has ended.

#include <cstdio>
#include <cstring>
#include <string>

#include "app/app.h"
#include "platform/common/recording.h"
#include "platform/common/replay.h"
#include "platform/common/replay_checks.h"
#include "platform/common/script.h"
#include "platform/web/web.h"

namespace {

bool start_replay(const char* path) {
    script recording;
    std::string error;
    if (!read_script_file(path, &recording, &error)) {
        web_replay_said(("this is not a recording the game can play: " + error).c_str());
        return false;
    }
    const std::string difference = replay_difference(recording, "the recording", "tav");
    if (!difference.empty()) {
        std::printf("%s\n", difference.c_str());
        web_replay_said(difference.c_str());
    }
    replay_options options;
    options.fast_yield = 8;
    replay_start(recording, options);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--play") == 0) {
        if (!start_replay(argv[2])) {
            web_game_ended(2);
            return 2;
        }
    } else {
        recorder_open(WEB_RECORDING, replay_data_line().c_str());
        recorder_on_game_over(web_game_over);
    }
    const int32_t code = WinMain(0, 0, "", 1);
    const std::string report = replay_report();
    if (!report.empty()) {
        std::printf("%s", report.c_str());
        web_replay_said(report.substr(0, report.find('\n')).c_str());
    }
    web_game_ended(code);
    return code;
}
