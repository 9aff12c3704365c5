// SPDX-License-Identifier: GPL-2.0-or-later
// Sounds from text: the game's effects ("PEOW01.PCM" and the others) and
// the music's instruments are synthesised from a short description, one
// element a line, so that a sound is changed by editing a line. Signal
// flows down the description: each `osc` adds a voice to the sound made so
// far, and every other element acts on what the lines above it made.
//
//   length 6615                      samples (or seconds: 0.3s); required
//   rate 22050                       samples per second (effects: 22050)
//   seed 7                           where the noise starts
//   osc WAVE freq=F amp=A [decay=T] [duty=D] [start=T]
//                                    WAVE: sine square saw triangle noise;
//                                    F in Hz (noise: how often it changes),
//                                    A its level (1 is full scale), both a
//                                    number or breakpoints t:v,t:v,... (t in
//                                    seconds; freq bends exponentially, amp
//                                    linearly); decay: an exponential fall,
//                                    to 1/e after T seconds; start: silent
//                                    before T seconds
//   filter lowpass|highpass|bandpass cutoff=F [q=Q]
//   env t:v,t:v,...                  a volume envelope over everything above
//   ring freq=F [mix=M]              ring modulation by a sine
//   drive A                          soft saturation, A from 1 (gentle) up
//   gain G                           multiply
//   normalize P                      scale so that the peak is P of full scale
//   loop START [END]                 instruments only: the sustained part
//                                    (samples or seconds; END defaults to
//                                    the length). Voices are tuned to whole
//                                    cycles of the loop so that it joins.
//
// A '#' that begins a word starts a comment. A sound that does not loop fades to the zero level
// (128) over its last few milliseconds, so it ends without a click; a
// sound that would clip is refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/diag.h"
#include "platform/common/text.h"

namespace tool {

constexpr uint32_t SFX_RATE = 22050;  // the rate of the game's effects

struct sound8 {
    std::vector<uint8_t> samples;  // unsigned 8-bit mono, 128 the zero level
    uint32_t rate = SFX_RATE;
    bool looped = false;
    uint32_t loop_start = 0, loop_end = 0;  // [start, end) when looped
    // The pitch of the first voice over the pitch it was asked for, once
    // the loop has tuned it to whole cycles: an instrument's cfreq is
    // divided by it, so that its notes stay in tune.
    double tuning = 1.0;
};

// Renders a description. `allow_loop` is false for effects, which play
// once. Every fault names its line.
bool synth_render(const std::vector<text_line>& lines, const std::string& file,
                  bool allow_loop, sound8* out, tool_error* err);
// A whole effect description file.
bool sfx_parse(const std::string& text, const std::string& file, sound8* out,
               tool_error* err);

// WAV files: reading any PCM WAV (8 or 16 bit, mono or stereo, any rate)
// as 22050 Hz unsigned 8-bit mono (one already in that form byte for byte)
// that ends quietly at 128, faded there if it does not; writing one.
bool wav_read(const std::string& bytes, const std::string& file, sound8* out,
              tool_error* err);
std::string wav_write(const std::vector<uint8_t>& samples, uint32_t rate);

// An effect from a description or, for names ending in ".wav", a WAV file.
bool sfx_load(const std::string& path, sound8* out, tool_error* err);

// The range of a sound and the largest step between neighbouring samples:
// what the content tests look at.
struct sound_facts {
    uint8_t min = 128, max = 128;
    uint32_t largest_step = 0;
};
sound_facts sound_measure(const std::vector<uint8_t>& samples);

}  // namespace tool
