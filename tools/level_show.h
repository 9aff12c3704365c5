// SPDX-License-Identifier: GPL-2.0-or-later
// A picture of the whole level: layer 0's map with the wave spawns marked
// where they appear, and layer 1's map beside it.
#pragma once

#include <string>

#include "tools/diag.h"
#include "tools/rhf.h"

namespace tool {

// `scale` 1 draws every pixel; 2 to 8 shrink the picture by that factor.
bool level_show(const rhf_archive& archive, const std::string& archive_file,
                const std::string& png_path, uint32_t scale, tool_error* err);

}  // namespace tool
