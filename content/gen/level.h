// SPDX-License-Identifier: GPL-2.0-or-later
// The level's text source and the archive's manifest, made from the tiles.
#pragma once

#include <string>
#include <vector>

#include "content/gen/tiles.h"

namespace art {

std::string make_level_text(const std::vector<tile_art>& tiles);
std::string make_manifest(const std::vector<tile_art>& tiles);

}  // namespace art
