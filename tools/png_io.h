// SPDX-License-Identifier: GPL-2.0-or-later
// PNG files in and out, through libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/diag.h"

namespace tool {

struct png_pixels {
    uint32_t width = 0;
    uint32_t height = 0;
    bool indexed = false;        // a palette image: `index` holds its indices
    std::vector<uint8_t> index;  // width x height, when indexed
    std::vector<uint8_t> rgba;   // width x height x 4, always
};

bool png_load(const std::string& path, png_pixels* out, tool_error* err);

// An indexed PNG with a 256-entry palette of red, green, blue, alpha.
bool png_save_indexed(const std::string& path, uint32_t width, uint32_t height,
                      const std::vector<uint8_t>& index,
                      const std::vector<uint8_t>& palette_rgba, tool_error* err);
// A true-colour PNG from red, green, blue, alpha quadruples.
bool png_save_rgba(const std::string& path, uint32_t width, uint32_t height,
                   const std::vector<uint8_t>& rgba, tool_error* err);
// A true-colour PNG from red, green, blue triples.
bool png_save_rgb(const std::string& path, uint32_t width, uint32_t height,
                  const std::vector<uint8_t>& rgb, tool_error* err);

}  // namespace tool
