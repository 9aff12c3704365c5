// SPDX-License-Identifier: GPL-2.0-or-later
// The built sound, as the game plays it: a minute of the tune rendered by
// tav-render is music (loud but unclipped, never silent, its loudness
// keeping the beat), and in a scripted game the built effects sound, sample
// for sample, from where the game starts them.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/process.h"
#include "tools/rhf.h"

namespace {

const std::string game_dir = std::string(TAV_BINARY_DIR) + "/game";

// The output stage at the game's gain of 24: 1365 mix values centred on
// silence (1024) spread over the 256 output bytes.
uint8_t out_byte(int32_t mix) {
    constexpr int32_t W = 32768 / 24, L = (2048 - W) / 2;
    mix = std::clamp(mix, 0, 2047);
    if (mix < L) return 0;
    if (mix >= L + W) return 255;
    return static_cast<uint8_t>((mix - L) * 255 / W);
}

bytes wav_samples(const std::string& path) {
    const bytes wav = read_file(path);
    EXPECT_GE(wav.size(), 44u) << path;
    if (wav.size() < 44) return {};
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 12), "WAVE");
    return bytes(wav.begin() + 44, wav.end());
}

class content_sound_test : public game_test {};

TEST_F(content_sound_test, a_minute_of_the_tune_is_music) {
    const process_result r = run_command(shell_quote(TAV_RENDER) + " " + shell_quote(game_dir + "/output.vrk") +
                                         " --blocks 2600 -o minute.wav");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const bytes s = wav_samples("minute.wav");
    ASSERT_EQ(s.size(), 2600u * 1024);

    // Loud, but never held at either end of the range.
    uint32_t run = 0, longest = 0, peak = 0;
    for (uint8_t v : s) {
        run = v == 0 || v == 255 ? run + 1 : 0;
        longest = std::max(longest, run);
        peak = std::max<uint32_t>(peak, std::abs(v - 127));
    }
    EXPECT_LE(longest, 4u) << "clipped";
    EXPECT_GE(peak, 95u) << "too quiet";
    // Every second sounds; after the intro's first pattern (7.7 s) the
    // drums and the bass are in.
    for (size_t sec = 0; sec < 60; ++sec) {
        uint32_t p = 0;
        for (size_t i = sec * 44100; i < (sec + 1) * 44100; ++i) p = std::max<uint32_t>(p, std::abs(s[i] - 127));
        EXPECT_GE(p, sec < 8 ? 10u : 40u) << "second " << sec;
    }
    // Music keeps a beat: from 15 s on, the loudness of 10 ms frames comes
    // back every two beats (0.96 s at 125 a minute), and not at a beat and
    // a half. Noise has neither.
    std::vector<double> e;
    for (size_t i = 15 * 44100; i + 441 <= s.size(); i += 441) {
        double sum = 0;
        for (size_t k = i; k < i + 441; ++k) sum += std::abs(s[k] - 127);
        e.push_back(sum / 441);
    }
    double mean = 0;
    for (double v : e) mean += v / double(e.size());
    double var = 0;
    for (double& v : e) {
        v -= mean;
        var += v * v;
    }
    const auto corr = [&](size_t lag) {
        double c = 0;
        for (size_t i = 0; i + lag < e.size(); ++i) c += e[i] * e[i + lag];
        return c / var;
    };
    EXPECT_GT(corr(96), 0.3);
    EXPECT_GT(corr(96), corr(72) + 0.3);
}

struct sfx_call {
    uint32_t pass, channel, length, offset;
    std::string name;
};

TEST_F(content_sound_test, the_built_effects_sound_from_where_the_game_starts_them) {
    const bytes archive = read_file(game_dir + "/nur.rhf");
    ASSERT_FALSE(archive.empty()) << "the content is not built";
    write_file("nur.rhf", archive);
    // A module that plays nothing, so that the effects are all there is.
    write_file("output.vrk", {'V', 'R', 'K', 0, 0, 0});
    const process_result r =
        run_command(shell_quote(TAV_HEADLESS) + " --frames 1500 --input " +
                    shell_quote(std::string(TAV_SOURCE_DIR) + "/docs/demo-input.txt") + " --sfx --audio out.wav");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    std::vector<sfx_call> calls;
    std::istringstream lines(r.output);
    std::string line;
    while (std::getline(lines, line)) {
        char name[64] = {};
        sfx_call c{};
        if (std::sscanf(line.c_str(), "sfx %u %63s %u %u %u", &c.pass, name, &c.channel, &c.length, &c.offset) == 5) {
            c.name = name;
            calls.push_back(c);
        }
    }
    const bytes heard = wav_samples("out.wav");
    ASSERT_FALSE(heard.empty());

    tool::rhf_archive a;
    tool::tool_error err;
    ASSERT_TRUE(tool::rhf_read(std::string(archive.begin(), archive.end()), "nur.rhf", &a, &err))
        << tool::error_text(err);
    // What each channel adds: its latest effect from that effect's offset,
    // one byte for two output samples (the first byte once if the channel's
    // fraction stood at a half), until its bytes run out or the next call.
    std::vector<int32_t> mix(heard.size(), 1024);
    std::map<std::string, uint32_t> count;
    std::map<uint32_t, uint32_t> frac;  // by channel: 0 or 128
    for (size_t n = 0; n < calls.size(); ++n) {
        const sfx_call& c = calls[n];
        const tool::rhf_record* e = a.find(c.name);
        ASSERT_NE(e, nullptr) << c.name;
        ++count[c.name];
        size_t end = heard.size();
        for (size_t m = n + 1; m < calls.size(); ++m) {
            if (calls[m].channel == c.channel) {
                end = calls[m].offset;
                break;
            }
        }
        const uint32_t bytes_left = std::min(c.length, e->size);
        uint32_t f = frac[c.channel], p = 0;
        size_t i = c.offset;
        for (; i < end && i < heard.size() && p < bytes_left; ++i) {
            mix[i] += int32_t(a.bytes(*e)[p]) - 128;
            f += 128;
            if (f >= 256) {
                f -= 256;
                ++p;
            }
        }
        frac[c.channel] = f;
    }
    EXPECT_GT(count["PEOW01.PCM"], 10u);
    EXPECT_GT(count["HURT01.PCM"], 0u);
    EXPECT_GT(count["EXPLOD02.PCM"], 0u);
    uint32_t sounding = 0;
    for (size_t i = 0; i < heard.size(); ++i) {
        ASSERT_EQ(heard[i], out_byte(mix[i])) << "sample " << i;
        sounding += heard[i] != 127;
    }
    EXPECT_GT(sounding, heard.size() / 4);
}

}  // namespace
