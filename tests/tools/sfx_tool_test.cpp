// SPDX-License-Identifier: GPL-2.0-or-later
// Sounds from their descriptions: what a description makes, how its faults
// are reported, and WAV files in and out.

#include <cstdlib>

#include "tests/support/harness.h"
#include "tests/support/process.h"
#include "tools/sfx.h"

namespace {

using namespace tool;

sound8 render(const std::string& text, bool loop = false) {
    sound8 s;
    tool_error err;
    EXPECT_TRUE(synth_render(text_lines(text), "d", loop, &s, &err)) << error_text(err);
    return s;
}

TEST(sfx_tool, a_description_makes_its_length_and_ends_quietly_at_the_zero_level) {
    const sound8 s = render(
        "length 2000   # samples\n"
        "osc square freq=0:2000,0.05:300 amp=0.8\n"
        "filter lowpass cutoff=4000\n"
        "normalize 0.9\n");
    ASSERT_EQ(s.samples.size(), 2000u);
    EXPECT_FALSE(s.looped);
    const sound_facts f = sound_measure(s.samples);
    // The peak is 0.9 of full scale: 114 either side of 128.
    EXPECT_GE(f.max, 128 + 112);
    EXPECT_LE(f.max, 128 + 115);
    EXPECT_GE(f.min, 128 - 115);
    EXPECT_EQ(s.samples.back(), 128);
    // The last few milliseconds fade down to it.
    for (size_t i = s.samples.size() - 10; i < s.samples.size(); ++i) {
        EXPECT_LE(std::abs(s.samples[i] - 128), 4) << "sample " << i;
    }
    // Seconds are samples at the rate, and the same text makes the same sound.
    EXPECT_EQ(render("rate 8000\nlength 0.25s\nosc noise amp=0.5\n").samples.size(), 2000u);
    EXPECT_EQ(render("length 500\nosc noise amp=0.5\nseed 3\n").samples,
              render("length 500\nosc noise amp=0.5\nseed 3\n").samples);
    EXPECT_NE(render("length 500\nosc noise amp=0.5\nseed 3\n").samples,
              render("length 500\nosc noise amp=0.5\nseed 4\n").samples);
}

TEST(sfx_tool, a_loop_joins_and_keeps_the_voice_in_tune) {
    // 1000 samples at 22050 Hz hold 11.3 cycles of 250 Hz: the voice is
    // moved to 11 whole cycles, and the tuning says by how much.
    const sound8 s = render("length 3000\nloop 2000\nosc sine freq=250 amp=0.5\n", true);
    ASSERT_TRUE(s.looped);
    EXPECT_EQ(s.loop_start, 2000u);
    EXPECT_EQ(s.loop_end, 3000u);
    EXPECT_NEAR(s.tuning, 11 * 22.05 / 250, 1e-9);
    // Played round, the loop's last sample leads into its first.
    EXPECT_LE(std::abs(s.samples[2999] - s.samples[2000]), 12);
    EXPECT_NE(s.samples.back(), 128);  // a sustained sound does not fade
}

TEST(sfx_tool, faults_name_their_line) {
    struct row {
        std::string text;
        std::string message;
    };
    const row rows[] = {
        {"osc sine\n", "d: no length: say how long the sound is (length 6615)"},
        {"length 10\n", "d:1: length takes 16 or more samples, or seconds (0.3s)"},
        {"length 100\nlength 200\n", "d:2: a second length"},
        {"length 100\nosc boing\n", "d:2: osc takes a wave: sine, square, saw, triangle or noise"},
        {"length 100\nosc sine freq=x\n", "d:2: freq: 'x' is not a number"},
        {"length 100\nosc sine freq=0:100,0.1\n", "d:2: freq: '0.1' is not a breakpoint TIME:VALUE"},
        {"length 100\nosc sine freq=0.1:100,0:50\n", "d:2: freq: breakpoint times must not go back (0:50)"},
        {"length 100\nosc sine freq=20000\n", "d:2: freq: takes values from 1 to 11025"},
        {"length 100\nosc sine wobble=3\n", "d:2: osc takes freq, amp, decay, duty, start, not 'wobble'"},
        {"length 100\nfilter notch cutoff=100\n", "d:2: filter takes lowpass, highpass or bandpass"},
        {"length 100\nfilter lowpass\n", "d:2: filter needs cutoff="},
        {"length 100\ngain\n", "d:2: gain takes one number from 0 to 100"},
        {"length 100\nseed 1.5\n", "d:2: seed takes a whole number from 0"},
        {"length 100\nreverb 3\n",
         "d:2: unknown element 'reverb': length, rate, seed, osc, filter, env, ring, drive, gain, "
         "normalize or loop"},
        {"length 100\nloop 10\n", "d:2: an effect plays once: it takes no loop"},
        {"length 100\nnormalize 0.5\n", "d:2: normalize: the sound is silent so far"},
    };
    for (const row& r : rows) {
        sound8 s;
        tool_error err;
        EXPECT_FALSE(synth_render(text_lines(r.text), "d", false, &s, &err)) << r.text;
        EXPECT_EQ(error_text(err), r.message) << r.text;
    }
    // Clipping, a loop over a changing sound or one that does not fit: the
    // messages go on with figures.
    const row loops[] = {
        {"length 100\nosc sine amp=2\n", "d: the sound clips: its peak is 2 of full scale at "},
        {"length 3000\nloop 2000\nosc noise amp=0.5\n", "d:2: the loop does not join"},
        {"length 3000\nosc sine freq=0:200,0.13:400 amp=0.5\nloop 2000\n", "d:3: the loop does not join"},
        {"length 3000\nloop 2000 3001\n", "d:2: the loop must lie inside the sound and hold 16 samples or more"},
        {"length 3000\nloop 2000 2010\n", "d:2: the loop must lie inside the sound and hold 16 samples or more"},
    };
    for (const row& r : loops) {
        sound8 s;
        tool_error err;
        EXPECT_FALSE(synth_render(text_lines(r.text), "d", true, &s, &err)) << r.text;
        EXPECT_EQ(error_text(err).rfind(r.message, 0), 0u) << error_text(err);
    }
    // The '#' of a note name is no comment; one that begins a word is.
    const std::vector<text_line> lines = text_lines("a C#4 b # c\n#d\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "a C#4 b ");
    EXPECT_EQ(lines[1].text, "");
}

TEST(sfx_tool, wav_files_come_in_at_the_games_rate_and_go_out_unchanged) {
    const sound8 s = render("length 1000\nosc sine freq=440 amp=0.7\n");
    const std::string wav = wav_write(s.samples, SFX_RATE);
    EXPECT_EQ(wav.size(), 44u + 1000u);
    sound8 back;
    tool_error err;
    ASSERT_TRUE(wav_read(wav, "w.wav", &back, &err)) << error_text(err);
    EXPECT_EQ(back.samples, s.samples);

    // 16-bit stereo at 44100 Hz: half as many samples, both channels mixed.
    std::string b = "RIFF" + std::string(4, '\0') + "WAVEfmt ";
    const auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b += char(v >> (8 * i)); };
    const auto u16 = [&](uint16_t v) { b += char(v & 0xFF); b += char(v >> 8); };
    u32(16); u16(1); u16(2); u32(44100); u32(44100 * 4); u16(4); u16(16);
    b += "data";
    u32(400 * 4);
    for (int i = 0; i < 400; ++i) {
        u16(static_cast<uint16_t>(16384));   // left: half scale
        u16(static_cast<uint16_t>(-16384));  // right: the opposite
    }
    ASSERT_TRUE(wav_read(b, "s.wav", &back, &err)) << error_text(err);
    ASSERT_EQ(back.samples.size(), 200u);
    for (uint8_t v : back.samples) EXPECT_EQ(v, 128);

    EXPECT_FALSE(wav_read("RIFF....WAVE", "bad.wav", &back, &err));
    EXPECT_EQ(error_text(err), "bad.wav: no fmt or no data chunk");
    EXPECT_FALSE(wav_read("hello", "bad.wav", &back, &err));
    EXPECT_EQ(error_text(err), "bad.wav: not a WAV file (no RIFF/WAVE header)");
}

class sfx_command_test : public game_test {};

TEST_F(sfx_command_test, the_command_line_builds_converts_and_reports) {
    const std::string tool = shell_quote(TAV_TOOL);
    const std::string text = "length 600\nosc saw freq=0:1500,0.02:200 amp=0.6\n";
    write_file("zap.txt", bytes(text.begin(), text.end()));
    process_result r = run_command(tool + " sfx build zap.txt -o ZAP.PCM");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const bytes pcm = read_file("ZAP.PCM");
    ASSERT_EQ(pcm.size(), 600u);
    EXPECT_EQ(pcm.back(), 128);
    r = run_command(tool + " sfx to-wav ZAP.PCM -o zap.wav");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    // The WAV comes back in as the same effect.
    r = run_command(tool + " sfx build zap.wav -o AGAIN.PCM");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(read_file("AGAIN.PCM"), pcm);

    const std::string bad = "length 600\nosc saw freq=lots\n";
    write_file("bad.txt", bytes(bad.begin(), bad.end()));
    r = run_command(tool + " sfx build bad.txt -o BAD.PCM");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.output, "bad.txt:2: freq: 'lots' is not a number\n");
    r = run_command(tool + " sfx build bad.txt");
    EXPECT_EQ(r.exit_code, 2);
}

}  // namespace
