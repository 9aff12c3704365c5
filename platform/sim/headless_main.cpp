// SPDX-License-Identifier: GPL-2.0-or-later
// tav-headless: the real start-up and frame loop on the simulated platform.
//
//   tav-headless --frames N [--input FILE] [--ignore-checks] [--record FILE]
//                [--shot K:FILE.png]... [--audio FILE.wav] [--no-sound] [--sfx]
//   tav-headless --help | -h | --version
//
// --sfx prints every sound effect started, once the run is over, as
// "sfx PASS NAME CHANNEL LENGTH OFFSET": OFFSET is where in the sound
// written (the --audio file's samples) the effect's first sample lands.
//
// The input's checkpoints are verified as their passes end: the first that
// fails ends the run with "desync at pass K: expected HASH got HASH" and
// exit code 3 (with --ignore-checks the game plays on, and the line is a
// note). A damaged script ends it before the start with exit code 2, and
// so does an output that is not a regular file or is one of the files the
// run reads. An output that cannot be written during the run ends it, said
// once, with exit code 2; SIGINT, SIGTERM and SIGHUP end it as the quit
// message does, its outputs written whole.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/common/data_dir.h"
#include "platform/common/output_file.h"
#include "platform/common/queue.h"
#include "platform/common/recorder.h"
#include "platform/common/recording.h"
#include "platform/common/replay_checks.h"
#include "platform/sim/image_out.h"
#include "platform/sim/script.h"
#include "platform/sim/sim.h"
#include "platform/common/cli.h"

#ifndef TAV_DATA_RELATIVE
#define TAV_DATA_RELATIVE ""
#endif

namespace {

const char usage_text[] =
    "usage: tav-headless --frames N [--input FILE] [--ignore-checks] [--record FILE]\n"
    "                    [--shot K:FILE.png]... [--audio FILE.wav] [--no-sound] [--sfx]\n"
    "       tav-headless --help | --version\n"
    "Runs the game on the simulated platform in the first folder that holds\n"
    "nur.rhf: the current one, $TAV_DATA_DIR, its own, the installed data folder.\n"
    "  --frames N          at most N passes of the frame loop, then the quit message\n"
    "  --input FILE        events, one a line: K EVENT [ARGS], posted before pass K\n"
    "                      (move X Y, down, up, rdown, rup, char C, key NAME, quit;\n"
    "                      # comments);\n"
    "                      a recording's \"K check HASH\" lines are verified: the first\n"
    "                      that fails ends the run with exit code 3\n"
    "  --ignore-checks     plays on past a failed check\n"
    "  --record FILE       what the game takes, as a script with ticks and checks\n"
    "  --shot K:FILE.png   the screen after pass K as an 800 x 600 PNG (K up to N)\n"
    "  --audio FILE.wav    every sound block the game wrote, 44100 Hz 8-bit mono\n"
    "  --no-sound          as on a machine without a sound card\n"
    "  --sfx               once the run is over, every sound effect started, one a\n"
    "                      line: sfx PASS NAME CHANNEL LENGTH OFFSET\n";

int usage(const std::string& what) { return cli_usage("tav-headless", what, usage_text); }

// 16 ms of 44100 Hz samples, in tenths of a sample, as the sim's sound
// card plays them.
constexpr uint64_t TENTH_SAMPLES_PER_TICK = 7056;
// What the game can have written beyond the samples played: the sound
// buffer and a block.
constexpr uint64_t SAMPLES_AHEAD = 65536 + 2 * 1024;

// The clock's ticks of a run of `frames` passes: one a pass, or the
// recording's pace where it gives one.
uint64_t run_ticks(uint32_t frames, const script& s) {
    uint64_t ticks = frames;
    for (const script_ticks& t : s.ticks) {
        if (t.pass <= frames) ticks = ticks - 1 + t.ticks;
    }
    return ticks;
}

}  // namespace

int main(int argc, char** argv) {
    uint32_t frames = 0;
    std::string input, audio;
    bool no_sound = false;
    bool print_sfx = false;
    bool ignore_checks = false;
    std::string record;
    std::multimap<uint32_t, std::string> shots;
    script recorded;

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        // `--record --frames` means a forgotten file name, not a file
        // named "--frames".
        const bool file_value = arg == "--input" || arg == "--record" || arg == "--audio";
        if (file_value && has_value && argv[i + 1][0] == '-' && argv[i + 1][1] != '\0') {
            return usage(arg + " needs a file name, not the option " + argv[i + 1]);
        }
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage_text, stdout);
            return 0;
        } else if (arg == "--version") {
            std::printf("tav-headless %s\n", TAV_VERSION);
            return 0;
        } else if (arg == "--frames" && has_value) {
            if (!cli_count(argv[++i], UINT32_MAX, &frames)) return usage("bad --frames");
        } else if (arg == "--input" && has_value) {
            input = argv[++i];
        } else if (arg == "--shot" && has_value) {
            const std::string v = argv[++i];
            const size_t colon = v.find(':');
            uint32_t k = 0;
            if (colon == std::string::npos || colon + 1 == v.size() ||
                !cli_count(v.substr(0, colon).c_str(), UINT32_MAX, &k)) {
                return usage("--shot takes K:FILE.png");
            }
            shots.emplace(k, v.substr(colon + 1));
        } else if (arg == "--audio" && has_value) {
            audio = argv[++i];
        } else if (arg == "--no-sound") {
            no_sound = true;
        } else if (arg == "--ignore-checks") {
            ignore_checks = true;
        } else if (arg == "--record" && has_value) {
            record = argv[++i];
        } else if (arg == "--sfx") {
            print_sfx = true;
        } else {
            return usage("unknown or incomplete option " + arg);
        }
    }
    if (frames == 0) return usage("--frames N is required");
    // A shot after the last pass would silently never be taken.
    if (!shots.empty() && shots.rbegin()->first > frames) {
        return usage("--shot " + std::to_string(shots.rbegin()->first) +
                     " is beyond --frames " + std::to_string(frames));
    }

    // The files named on the command line are the user's, from where the
    // run was started; the game's own may be in another folder.
    std::error_code ec;
    const auto from_here = [&](std::string& path) {
        if (!path.empty()) path = std::filesystem::absolute(path, ec).string();
    };
    from_here(input);
    from_here(audio);
    from_here(record);
    for (auto& shot : shots) from_here(shot.second);
    data_dir_enter(data_dir_exe_folder(), TAV_DATA_RELATIVE);

    // No output may take the place of what the run reads, in the folder
    // the game reads it from; and outputs are regular files, so that none
    // waits on a FIFO's reader or writes into a device.
    {
        std::vector<std::string> inputs = {
            std::filesystem::absolute("nur.rhf", ec).string(),
            std::filesystem::absolute("output.vrk", ec).string(), input};
        std::vector<std::pair<std::string, std::string>> outputs;
        if (!record.empty()) outputs.emplace_back("--record", record);
        if (!audio.empty()) outputs.emplace_back("--audio", audio);
        for (const auto& shot : shots) {
            outputs.emplace_back("--shot " + std::to_string(shot.first), shot.second);
        }
        for (const auto& [option, path] : outputs) {
            if (const char* why = output_file_refusal(path, inputs)) {
                std::fprintf(stderr, "tav-headless: %s %s %s\n", option.c_str(),
                             path.c_str(), why);
                return 2;
            }
        }
    }

    if (!input.empty()) {
        std::string error;
        if (!read_script_file(input.c_str(), &recorded, &error)) {
            std::fprintf(stderr, "tav-headless: %s: %s\n", input.c_str(), error.c_str());
            return 2;
        }
        // Said before the start: a desync that follows is then no surprise.
        const std::string difference = replay_difference(recorded, input, "tav-headless");
        if (!difference.empty()) std::fprintf(stderr, "%s\n", difference.c_str());
    }
    // A WAV file holds at most 4 GiB: a run that could write more is
    // refused before it starts, not found cut after hours.
    if (!audio.empty() && !no_sound &&
        run_ticks(frames, recorded) * TENTH_SAMPLES_PER_TICK / 10 + SAMPLES_AHEAD >
            WAV_MAX_SAMPLES) {
        std::fprintf(stderr,
                     "tav-headless: --audio %s: %u passes make more sound than a WAV file "
                     "holds (4 GiB, some 27 hours)\n",
                     audio.c_str(), frames);
        return 2;
    }

    sim_reset();
    sim_echo_boxes(true);
    sim_keep_records(false);  // a long run stays in constant memory
    sim_set_frame_limit(frames);
    if (no_sound) sim_fail(sim_op::ds_create, DSERR_NODRIVER);
    for (const script_event& e : recorded.events) script_post(e);
    for (const script_ticks& t : recorded.ticks) sim_pace_ticks(t.pass, t.ticks);
    for (const script_check& c : recorded.checks) sim_expect_check(c.pass, c.hash);
    if (!input.empty()) sim_stop_at_desync(!ignore_checks);
    // Events are posted; the script's own lists are not needed again.
    recorded.events = {};
    recorded.ticks = {};
    recorded.checks = {};
    queue_quit_on_signals();

    if (!record.empty() && !recorder_open(record.c_str(), replay_data_line().c_str(), "tav-headless")) {
        std::fprintf(stderr, "tav-headless: %s: cannot write (%s)\n", record.c_str(),
                     std::strerror(errno));
        return 2;
    }
    wav_out wav;
    if (!audio.empty()) {
        if (!wav_open(&wav, audio)) {
            std::fprintf(stderr, "tav-headless: %s: cannot write (%s)\n", audio.c_str(),
                         std::strerror(errno));
            return 2;
        }
        sim_on_audio([&](const uint8_t* samples, uint32_t n) {
            if (wav.failed) return;
            errno = 0;
            if (wav_add(&wav, samples, n)) return;
            if (wav.too_long) {
                std::fprintf(stderr, "tav-headless: %s: the sound passes 4 GiB, more "
                                     "than a WAV file holds\n", audio.c_str());
            } else {
                std::fprintf(stderr, "tav-headless: cannot write %s (%s)\n", audio.c_str(),
                             std::strerror(errno));
            }
            queue_quit_soon();
        });
    }

    bool shots_ok = true;
    sim_on_frame([&](uint32_t pass) {
        auto [first, last] = shots.equal_range(pass);
        for (auto it = first; it != last && shots_ok; ++it) {
            errno = 0;
            if (!write_screen_png(it->second, sim_screen(), sim_pitch(),
                                  sim_palette())) {
                std::fprintf(stderr, "tav-headless: cannot write %s (%s)\n",
                             it->second.c_str(), std::strerror(errno));
                shots_ok = false;
                queue_quit_soon();
            }
        }
    });

    const int32_t code = sim_run();
    const bool recorded_ok = recorder_flush();
    const sim_desync& desync = sim_first_desync();
    if (desync.pass) {
        std::fprintf(stderr, "%s%s\n", ignore_checks ? "tav-headless: note: " : "",
                     replay_desync_line(desync).c_str());
    }
    if (print_sfx) {
        for (const sim_sfx& s : sim_sfx_calls()) {
            std::printf("sfx %u %s %u %u %u\n", s.pass, s.name.c_str(),
                        static_cast<unsigned>(s.channel), s.length, s.audio_offset);
        }
    }
    std::fflush(stdout);
    const bool wav_failed = wav.failed;
    if (!audio.empty() && !wav_close(&wav)) {
        if (!wav_failed) {
            std::fprintf(stderr, "tav-headless: cannot write %s (%s)\n", audio.c_str(),
                         std::strerror(errno));
        }
        return 2;
    }
    if (!shots_ok || !recorded_ok) return 2;
    return code;
}
