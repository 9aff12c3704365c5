// SPDX-License-Identifier: GPL-2.0-or-later
// tav-render: a music module rendered as the game plays it, without a
// sound device or an archive.
//
//   tav-render MODULE --blocks N -o OUT
//
// The module is loaded with vrk_load and started with song_start; the N
// blocks are the one the song's start writes and N - 1 more from mix_block,
// each converted by snd_write_block onto the simulated primary buffer. OUT
// ending in ".wav" gets a 44100 Hz unsigned 8-bit mono WAV file, any other
// name the raw bytes. A damaged module ends with the game's box, printed as
// "box: Erreur: TEXT", and the game's exit code.

#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/common/output_file.h"
#include "platform/sim/image_out.h"
#include "platform/sim/sim.h"
#include "sound/device.h"
#include "sound/mixer.h"
#include "sound/seq.h"
#include "sound/vrk.h"
#include "platform/common/cli.h"

namespace {

// A WAV file's sizes are 32-bit.
constexpr uint32_t MAX_BLOCKS = (UINT32_MAX - 36) / SND_BLOCK;
// Renders shorter than this (about 46 seconds) show no progress.
constexpr uint32_t LONG_RENDER = 2000;

const char usage_text[] =
    "usage: tav-render MODULE --blocks N -o OUT\n"
    "       tav-render --help | -h | --version\n"
    "Renders the first N blocks of 1024 samples that the game would play\n"
    "of MODULE; OUT ending in .wav gets a 44100 Hz 8-bit mono WAV file,\n"
    "any other name the raw bytes.\n";

int usage(const std::string& what) { return cli_usage("tav-render", what, usage_text); }

bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The blocks written since the last call go to the file.
bool flush_blocks(std::FILE* out) {
    const std::vector<uint8_t>& audio = sim_audio();
    const bool ok = audio.empty() || std::fwrite(audio.data(), 1, audio.size(), out) == audio.size();
    sim_clear_audio();
    return ok;
}

// Where the pump would put the next block: the one after, wrapping at the
// end of the primary buffer.
void next_block_pos() {
    snd_block_pos += SND_BLOCK;
    if (snd_block_pos + SND_BLOCK > snd_buffer_size) snd_block_pos = 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (cli_help_or_version(argc, argv, "tav-render", usage_text, TAV_VERSION)) return 0;
    std::string module, out_path;
    uint32_t blocks = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--blocks" && has_value) {
            if (!cli_count(argv[++i], MAX_BLOCKS, &blocks)) return usage("bad --blocks");
        } else if (arg == "-o" && has_value && out_path.empty()) {
            out_path = argv[++i];
        } else if (!arg.empty() && arg[0] != '-' && module.empty()) {
            module = arg;
        } else {
            return usage("unknown or incomplete argument " + arg);
        }
    }
    if (module.empty()) return usage("MODULE is required");
    if (blocks == 0) return usage("--blocks N is required");
    if (out_path.empty()) return usage("-o OUT is required");
    // Refused before the module is read: a FIFO would block the render and a
    // device would take it, and the module itself must survive.
    if (const char* why = output_file_refusal(out_path, {module})) {
        std::fprintf(stderr, "tav-render: %s %s\n", out_path.c_str(), why);
        return 2;
    }

    sim_reset();
    sim_echo_boxes(true);
    int32_t code = 0;
    bool loaded = false;
    const bool returned = sim_run_part(
        [&] {
            if (snd_init(&snd_buffer, 0) != 1 || !mix_init(44100)) return;
            vrk_load(module.c_str());
            loaded = true;
        },
        &code);
    std::fflush(stdout);
    if (!returned) return code;
    if (!loaded) return 1;

    std::FILE* out = std::fopen(out_path.c_str(), "wb");
    if (!out) {
        std::fprintf(stderr, "tav-render: cannot write %s\n", out_path.c_str());
        return 2;
    }
    if (ends_with(out_path, ".wav")) write_wav_header(out, blocks * SND_BLOCK);

    const bool progress = blocks >= LONG_RENDER && isatty(STDERR_FILENO);
    bool ok = true;
    snd_pump_start();
    song_start();
    ok = flush_blocks(out);
    for (uint32_t b = 1; ok && b < blocks; ++b) {
        next_block_pos();
        mix_block();
        ok = flush_blocks(out);
        if (progress && (b % 256 == 0 || b + 1 == blocks)) {
            std::fprintf(stderr, "\rtav-render: block %u of %u", b + 1, blocks);
        }
    }
    if (progress) std::fputc('\n', stderr);
    if (std::fclose(out) != 0) ok = false;
    if (!ok) {
        std::fprintf(stderr, "tav-render: cannot write %s\n", out_path.c_str());
        return 2;
    }
    return 0;
}
