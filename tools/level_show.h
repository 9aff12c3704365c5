// SPDX-License-Identifier: GPL-2.0-or-later
// A picture of the whole level: layer 0's map with the wave spawns marked
// where they appear, and layer 1's map beside it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/diag.h"
#include "tools/rhf.h"

namespace tool {

// The picture as red, green, blue triples, `width` x `height`; `scale` 1
// draws every pixel, 2 to 8 shrink the picture by that factor.
struct level_picture {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;
};
bool level_draw(const rhf_archive& archive, const std::string& archive_file, uint32_t scale,
                level_picture* out, tool_error* err);

// The picture written as a PNG file.
bool level_show(const rhf_archive& archive, const std::string& archive_file,
                const std::string& png_path, uint32_t scale, tool_error* err);

}  // namespace tool
