// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/sim/image_out.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "platform/common/out_file.h"

bool write_screen_png(const std::string& path, const uint8_t* screen,
                      int32_t pitch, const uint8_t* palette) {
    std::FILE* f = out_file_open(path.c_str());
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr,
                                              nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        std::remove(path.c_str());
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, 800, 600, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(800 * 3);
    for (int32_t y = 0; y < 600; ++y) {
        const uint8_t* src = screen + static_cast<size_t>(y) * pitch;
        for (int32_t x = 0; x < 800; ++x) {
            const uint8_t* c = palette + 4 * src[x];
            row[3 * x + 0] = c[0];
            row[3 * x + 1] = c[1];
            row[3 * x + 2] = c[2];
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // libpng does not look at its last flush: the stream's error flag tells.
    const bool ok = std::fflush(f) == 0 && !std::ferror(f);
    if (std::fclose(f) != 0 || !ok) {
        std::remove(path.c_str());
        return false;
    }
    return true;
}

namespace {
void put32(std::FILE* f, uint32_t v) {
    // Lowest byte first, as WAV wants, whatever the machine's own order.
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16),
                          uint8_t(v >> 24)};
    std::fwrite(b, 1, 4, f);
}
void put16(std::FILE* f, uint16_t v) {
    const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    std::fwrite(b, 1, 2, f);
}
}  // namespace

void write_wav_header(std::FILE* f, uint32_t n) {
    std::fwrite("RIFF", 1, 4, f);
    // The bytes after this field: 4 for WAVE, 24 for the format chunk, 8 for the data chunk's
    // head, then the samples. 1000 samples give 1036.
    put32(f, 36 + n);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put32(f, 16);
    put16(f, 1);       // PCM
    put16(f, 1);       // mono
    put32(f, 44100);   // samples per second
    put32(f, 44100);   // bytes per second
    put16(f, 1);       // block alignment
    put16(f, 8);       // bits per sample
    std::fwrite("data", 1, 4, f);
    put32(f, n);
}

bool wav_open(wav_out* w, const std::string& path) {
    w->path = path;
    w->file = out_file_open(path.c_str());
    if (!w->file) return false;
    write_wav_header(w->file, 0);
    if (std::ferror(w->file)) {
        w->failed = true;
        wav_close(w);
        return false;
    }
    return true;
}

bool wav_add(wav_out* w, const uint8_t* samples, uint32_t n) {
    if (!w->file || w->failed) return false;
    if (w->samples + n > w->max_samples) {
        w->too_long = w->failed = true;
        return false;
    }
    if (n && std::fwrite(samples, 1, n, w->file) != n) {
        w->failed = true;
        return false;
    }
    w->samples += n;
    return true;
}

bool wav_close(wav_out* w) {
    if (!w->file) return false;
    std::FILE* f = w->file;
    w->file = nullptr;
    bool ok = !w->failed;
    if (ok) {
        // The sizes, now known: the RIFF chunk's at 4, the data's at 40.
        const uint32_t n = static_cast<uint32_t>(w->samples);
        ok = std::fseek(f, 4, SEEK_SET) == 0;
        if (ok) put32(f, 36 + n);
        ok = ok && std::fseek(f, 40, SEEK_SET) == 0;
        if (ok) put32(f, n);
        ok = ok && std::fflush(f) == 0 && !std::ferror(f);
    }
    if (std::fclose(f) != 0) ok = false;
    if (!ok) {
        w->failed = true;
        std::remove(w->path.c_str());
    }
    return ok;
}
