// SPDX-License-Identifier: GPL-2.0-or-later
// The background tiles, 128 x 128: near terrain for layer 0 (ground, roads,
// structures, and ground with holes down to layer 1) and far terrain for
// layer 1. Every tile's edges are plain ground or meet their neighbours'
// by construction, so they join without seams.
#pragma once

#include <string>
#include <vector>

#include "tools/hpx.h"

namespace art {

struct tile_art {
    std::string name;  // the archive entry without ".HPX"
    std::string file;  // the source file in tiles/, without ".png"
    char key;          // its character in the level's maps
    bool rle;          // has transparent pixels: kept run-length
    bool overlay;      // its cells show layer 1 through it
    int layer;         // 0 near, 1 far
    int corners;       // hole tiles: bit 0 top left, 1 top right,
                       // 2 bottom left, 3 bottom right is ground; else 15
    std::string note;
    tool::image8 image;
};

std::vector<tile_art> make_tiles();

}  // namespace art
