// SPDX-License-Identifier: GPL-2.0-or-later
// Images: indexed pixels with a transparency mask, their run-length HPX
// form, and the way in from PNG files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/diag.h"
#include "tools/palette.h"
#include "tools/png_io.h"

namespace tool {

struct image8 {
    uint16_t width = 0;
    uint16_t height = 0;
    std::vector<uint8_t> index;   // width x height palette indices
    std::vector<uint8_t> opaque;  // 1: drawn, 0: transparent (a skip run)
};

image8 image_blank(uint16_t width, uint16_t height);

// The run-length form: skip runs for transparent pixels, fill runs for
// long stretches of one colour, literal runs as long as they can be for the
// rest. With `full_rows` every row accounts for all its pixels, so the
// image also decodes to a whole raw image; without, a row ends after its
// last opaque pixel, which the blitters draw the same and faster.
std::string hpx_encode(const image8& image, bool full_rows = true);

// The largest picture hpx_decode draws: 8192 x 8192.
constexpr uint64_t HPX_MAX_PIXELS = uint64_t(1) << 26;

// Reads a run-length image of `size` bytes. False with `why` when the data
// is too short for the rows the header claims (each needs its end pair) or
// the picture is larger than HPX_MAX_PIXELS, before anything is allocated;
// when a row runs past the data, past its width, or the data goes on after
// the last row. `full_rows` tells whether every row covered its whole width.
bool hpx_decode(const uint8_t* data, size_t size, image8* out, bool* full_rows,
                std::string* why);

// A PNG's pixels as palette indices. Alpha 0 is transparent; any other
// alpha below 255 is refused. With a palette, each pixel's colour must be
// one of its colours (an indexed PNG keeps its index wherever that index
// shows the same colour); without one, an indexed PNG's indices are taken
// as they are.
bool image_from_png(const png_pixels& png, const palette* pal,
                    const std::string& file, image8* out, tool_error* err);
bool image_load_png(const std::string& path, const palette* pal, image8* out,
                    tool_error* err);

// A PNG through the palette: indexed, its transparent pixels on an index
// that the image does not show; true-colour with alpha when it shows all
// 256 and has transparent pixels too.
bool image_save_png(const std::string& path, const image8& image,
                    const palette& pal, tool_error* err);

}  // namespace tool
