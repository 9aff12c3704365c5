// SPDX-License-Identifier: GPL-2.0-or-later
// Files that tav-headless writes: screenshots and the sound it produced.
// Each is a regular file (platform/common/out_file.h); one that cannot be
// written whole is removed, so that no cut file is left behind.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// The 800 x 600 screen memory through the palette (red, green, blue, flags
// per entry) as an RGB PNG. False when the file cannot be written.
bool write_screen_png(const std::string& path, const uint8_t* screen,
                      int32_t pitch, const uint8_t* palette);

// The most samples a WAV file holds: its sizes are 32-bit, and the whole
// file, 44 bytes of header with them, stays within 4 GiB.
constexpr uint64_t WAV_MAX_SAMPLES = (uint64_t{1} << 32) - 44;

// Unsigned 8-bit mono samples at 44100 Hz, written to a WAV file as they
// come, so that no more than a block of them is held.
struct wav_out {
    std::FILE* file = nullptr;
    std::string path;
    uint64_t samples = 0;
    uint64_t max_samples = WAV_MAX_SAMPLES;
    bool failed = false;
    bool too_long = false;  // more would pass max_samples
};
// Creates the file with its header; false when it cannot.
bool wav_open(wav_out* w, const std::string& path);
// Appends n samples. False, and nothing more is written, when a write
// fails or the samples would pass max_samples.
bool wav_add(wav_out* w, const uint8_t* samples, uint32_t n);
// Puts the sizes into the header and closes the file; false, with the file
// removed, when anything of it could not be written.
bool wav_close(wav_out* w);

// The 44-byte header of such a file holding n samples, for a writer that
// streams them after it.
void write_wav_header(std::FILE* f, uint32_t n);
