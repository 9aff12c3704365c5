// SPDX-License-Identifier: GPL-2.0-or-later
// The built game played by tav-headless with the demo script: each effect
// is heard from the very sample where the recorded sfx_start call says it
// begins. Two runs of the same game differ only in the effects' bytes (a
// loud square wave in one, silence in the other); the game, and so every
// call and the music, is the same in both, so the sound differs exactly
// where the effects play.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/process.h"

namespace {

class sfx_play_test : public game_test {};

const std::string game_dir = std::string(TAV_BINARY_DIR) + "/game";
const std::string demo = std::string(TAV_SOURCE_DIR) + "/docs/demo-input.txt";
constexpr uint32_t PASSES = 1500;

uint32_t get32(const bytes& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

// The archive with every ".PCM" entry's bytes made by `fill`(name, index);
// `sizes` gets each such entry's size.
bytes with_effects(bytes archive, uint8_t (*fill)(const std::string&, uint32_t),
                   std::map<std::string, uint32_t>* sizes = nullptr) {
    const uint16_t count = archive[8] | (archive[9] << 8);
    const uint16_t record = archive[10] | (archive[11] << 8);
    const uint32_t base = get32(archive, 12);
    for (uint16_t i = 0; i < count; ++i) {
        const size_t at = 20 + size_t{i} * record;
        const std::string name(reinterpret_cast<const char*>(&archive[at + 16]));
        if (name.size() < 4 || name.substr(name.size() - 4) != ".PCM") continue;
        const uint32_t offset = get32(archive, at + 4);
        const uint32_t size = get32(archive, at + 12);
        for (uint32_t k = 0; k < size; ++k) archive[base + offset + k] = fill(name, k);
        if (sizes) (*sizes)[name] = size;
    }
    return archive;
}

// Each effect its own square wave, so that a mix-up shows.
uint8_t square(const std::string& name, uint32_t k) {
    const uint32_t half = name == "PEOW01.PCM" ? 4 : name == "HURT01.PCM" ? 8 : 16;
    return (k / half) % 2 ? 255 : 0;
}
uint8_t silence(const std::string&, uint32_t) { return 128; }

struct call {
    uint32_t pass;
    std::string name;
    uint32_t channel;
    uint32_t length;
    uint32_t offset;
};

struct run_result {
    std::vector<call> calls;
    bytes sound;
};

run_result play(const std::string& options) {
    const process_result r = run_command(
        shell_quote(TAV_HEADLESS) + " --frames " + std::to_string(PASSES) +
        " --input " + shell_quote(demo) + " --sfx --audio out.wav " + options);
    EXPECT_EQ(r.exit_code, 0) << r.output;
    run_result out;
    std::istringstream lines(r.output);
    std::string line;
    while (std::getline(lines, line)) {
        char name[64] = {};
        call c{};
        if (std::sscanf(line.c_str(), "sfx %u %63s %u %u %u", &c.pass, name, &c.channel,
                        &c.length, &c.offset) == 5) {
            c.name = name;
            out.calls.push_back(c);
        }
    }
    const bytes wav = read_file("out.wav");
    EXPECT_GE(wav.size(), 44u);
    if (wav.size() >= 44) out.sound.assign(wav.begin() + 44, wav.end());
    return out;
}

TEST_F(sfx_play_test, each_effect_sounds_where_its_call_says) {
    const bytes built = read_file(game_dir + "/nur.rhf");
    ASSERT_FALSE(built.empty()) << "the content is not built";
    const bytes vrk = read_file(game_dir + "/output.vrk");
    if (!vrk.empty()) write_file("output.vrk", vrk);

    std::map<std::string, uint32_t> sizes;
    write_file("nur.rhf", with_effects(built, square, &sizes));
    const run_result loud = play("");
    write_file("nur.rhf", with_effects(built, silence));
    const run_result quiet = play("");

    ASSERT_EQ(loud.sound.size(), quiet.sound.size());
    ASSERT_EQ(loud.calls.size(), quiet.calls.size());
    const std::map<std::string, uint32_t> channels = {
        {"PEOW01.PCM", 13}, {"HURT01.PCM", 14}, {"EXPLOD02.PCM", 15}};
    std::map<std::string, uint32_t> heard;
    // What the effects add to each sample: on each channel the latest call
    // plays from its offset, two samples a byte, until its bytes or the
    // entry's end; the next call there cuts it.
    std::vector<int32_t> adds(loud.sound.size(), 0);
    for (size_t n = 0; n < loud.calls.size(); ++n) {
        const call& c = loud.calls[n];
        ASSERT_EQ(channels.count(c.name), 1u) << c.name;
        EXPECT_EQ(c.channel, channels.at(c.name)) << c.name;
        // The pass's ticks have played (pass - 1) x 705.6 samples; the
        // block being rendered is the one after the cursor's.
        const double played = (c.pass - 1) * 705.6;
        EXPECT_GE(c.offset + 0.0, played) << c.pass;
        EXPECT_LE(c.offset + 0.0, played + 2 * 1024) << c.pass;
        size_t end = c.offset + 2 * size_t{std::min(c.length, sizes[c.name])};
        for (size_t m = n + 1; m < loud.calls.size(); ++m) {
            if (loud.calls[m].channel == c.channel) {
                end = std::min<size_t>(end, loud.calls[m].offset);
                break;
            }
        }
        for (size_t i = c.offset; i < end && i < adds.size(); ++i) {
            adds[i] += square(c.name, static_cast<uint32_t>((i - c.offset) / 2)) ? 127 : -128;
        }
        ++heard[c.name];
    }
    EXPECT_GT(heard["PEOW01.PCM"], 10u);
    EXPECT_GT(heard["HURT01.PCM"], 0u);
    EXPECT_GT(heard["EXPLOD02.PCM"], 0u);
    // The output stage is monotonic: the loud run is louder exactly where
    // the effects push up, quieter where they pull down, and the same
    // sample for sample everywhere else.
    uint32_t sounding = 0;
    for (size_t i = 0; i < loud.sound.size(); ++i) {
        const int32_t d = loud.sound[i] - quiet.sound[i];
        const bool clipped = quiet.sound[i] == 0 || quiet.sound[i] == 255;
        if (adds[i] == 0) {
            ASSERT_EQ(d, 0) << "sample " << i;
        } else if (!clipped) {
            // An output step is 1365 / 255 mix values: sums of effects that
            // nearly cancel may not show.
            ASSERT_TRUE(d == 0 || (d > 0) == (adds[i] > 0))
                << "sample " << i << " adds " << adds[i];
            ASSERT_TRUE(d != 0 || std::abs(adds[i]) < 6)
                << "sample " << i << " adds " << adds[i];
            sounding += d != 0;
        }
    }
    EXPECT_GT(sounding, 100000u);
}

TEST_F(sfx_play_test, without_a_sound_device_the_game_plays_on_silent) {
    const bytes built = read_file(game_dir + "/nur.rhf");
    ASSERT_FALSE(built.empty()) << "the content is not built";
    write_file("nur.rhf", built);
    const process_result r = run_command(
        shell_quote(TAV_HEADLESS) + " --frames " + std::to_string(PASSES) +
        " --input " + shell_quote(demo) + " --sfx --audio out.wav --no-sound");
    EXPECT_EQ(r.exit_code, 0) << r.output;
    const size_t nodriver = r.output.find("box: status window: DS_ERROR: NODRIVER\n");
    const size_t cannot = r.output.find("box: status window: Cannot initialize Direct Sound!\n");
    ASSERT_NE(nodriver, std::string::npos) << r.output;
    ASSERT_NE(cannot, std::string::npos) << r.output;
    EXPECT_LT(nodriver, cannot);
    // The behaviours still start their effects; nothing is written.
    EXPECT_NE(r.output.find("sfx "), std::string::npos);
    EXPECT_EQ(read_file("out.wav").size(), 44u);
}

// The offsets are where the effects land in the sound written, whether or
// not that sound is kept in a file.
TEST_F(sfx_play_test, offsets_are_the_same_without_an_audio_file) {
    const bytes built = read_file(game_dir + "/nur.rhf");
    ASSERT_FALSE(built.empty()) << "the content is not built";
    write_file("nur.rhf", built);
    const bytes vrk = read_file(game_dir + "/output.vrk");
    if (!vrk.empty()) write_file("output.vrk", vrk);
    const std::string run = shell_quote(TAV_HEADLESS) + " --frames " + std::to_string(PASSES) +
                            " --input " + shell_quote(demo) + " --sfx";
    const process_result kept = run_command(run + " --audio out.wav");
    const process_result not_kept = run_command(run);
    ASSERT_EQ(kept.exit_code, 0) << kept.output;
    ASSERT_EQ(not_kept.exit_code, 0) << not_kept.output;
    EXPECT_EQ(not_kept.output, kept.output);
    // The effects come at many places of the sound, not all at offset 0.
    size_t nonzero = 0;
    std::istringstream lines(not_kept.output);
    for (std::string line; std::getline(lines, line);) {
        nonzero += line.rfind("sfx ", 0) == 0 && line.substr(line.rfind(' ')) != " 0";
    }
    EXPECT_GT(nonzero, 10u);
}

}  // namespace
