// SPDX-License-Identifier: GPL-2.0-or-later
// The program's icon for Windows (an .ico file), made from one of the
// game's images.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/diag.h"
#include "tools/png_io.h"

namespace tool {

// The square sizes of the icon's images, smallest first: what Windows
// shows in title bars, the task bar, Explorer's lists and its large views.
constexpr uint32_t ICO_SIZES[] = {16, 32, 48, 256};

// The image fitted into a size x size square, centred on transparency:
// an image that fits is enlarged by the largest whole factor that still
// fits, pixels kept sharp; a larger one is reduced by averaging the
// pixels under each new one, weighted by their opacity. RGBA quadruples.
std::vector<uint8_t> ico_fit(const png_pixels& im, uint32_t size);

// The .ico file: one image per ICO_SIZES, the largest as a PNG, the
// others as 32-bit bitmaps with their opacity mask.
std::string ico_encode(const png_pixels& im);

// ico_encode of a PNG file; false with an error when the image cannot be
// read or is empty.
bool ico_from_png(const std::string& path, std::string* ico, tool_error* err);

}  // namespace tool
