// SPDX-License-Identifier: GPL-2.0-or-later
// tav-icon: the desktop's icon of the game, made at build time from one of
// its sprites: the image scaled up by the largest whole factor that fits a
// square of SIZE pixels, pixel for pixel so that its outline stays sharp,
// and centred on a transparent ground.
//
//   tav-icon SPRITE.png SIZE -o ICON.png

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/png_io.h"

int main(int argc, char** argv) {
    if (argc != 5 || std::string(argv[3]) != "-o") {
        std::fputs("usage: tav-icon SPRITE.png SIZE -o ICON.png\n", stderr);
        return 2;
    }
    const int size = std::atoi(argv[2]);
    tool::png_pixels in;
    tool::tool_error err;
    if (!tool::png_load(argv[1], &in, &err)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], err.what.c_str());
        return 1;
    }
    const uint32_t longest = in.width > in.height ? in.width : in.height;
    if (size < 16 || size > 1024 || longest == 0 || longest > static_cast<uint32_t>(size)) {
        std::fprintf(stderr, "tav-icon: a %ux%u image does not fit %s pixels\n", in.width,
                     in.height, argv[2]);
        return 2;
    }
    const uint32_t scale = static_cast<uint32_t>(size) / longest;
    const uint32_t left = (size - in.width * scale) / 2;
    const uint32_t top = (size - in.height * scale) / 2;
    std::vector<uint8_t> out(static_cast<size_t>(size) * size * 4, 0);
    for (uint32_t y = 0; y < in.height * scale; ++y) {
        for (uint32_t x = 0; x < in.width * scale; ++x) {
            const uint8_t* src = &in.rgba[(static_cast<size_t>(y / scale) * in.width + x / scale) * 4];
            uint8_t* dst = &out[((static_cast<size_t>(top) + y) * size + left + x) * 4];
            for (int c = 0; c < 4; ++c) dst[c] = src[c];
        }
    }
    if (!tool::png_save_rgba(argv[4], static_cast<uint32_t>(size), static_cast<uint32_t>(size), out,
                             &err)) {
        std::fprintf(stderr, "%s: %s\n", argv[4], err.what.c_str());
        return 1;
    }
    return 0;
}
