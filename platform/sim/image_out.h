// SPDX-License-Identifier: GPL-2.0-or-later
// Files that tav-headless writes: screenshots and the sound it produced.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The 800 x 600 screen memory through the palette (red, green, blue, flags
// per entry) as an RGB PNG. False when the file cannot be written.
bool write_screen_png(const std::string& path, const uint8_t* screen,
                      int32_t pitch, const uint8_t* palette);
// Unsigned 8-bit mono samples at 44100 Hz as a WAV file.
bool write_wav(const std::string& path, const std::vector<uint8_t>& samples);
// The 44-byte header of such a file holding n samples, for a writer that
// streams them after it.
void write_wav_header(std::FILE* f, uint32_t n);
