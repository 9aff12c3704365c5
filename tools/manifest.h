// SPDX-License-Identifier: GPL-2.0-or-later
// The archive's manifest: which entries it holds, in which order, and the
// source each is made from.
//
//   # comment
//   NAME  KIND  SOURCE
//
// KIND is one of
//   palette  SOURCE is the text palette; it must be the first entry, so that
//            its 768 bytes lie at data offset 0
//   image    SOURCE is a PNG in the palette's colours, packed run-length
//   level    SOURCE is the text level
//   font     SOURCE is the font sheet PNG
//   sound    SOURCE is an effect's description (tools/sfx.h) or a WAV
//            file, made into 22050 Hz unsigned 8-bit samples
//   silence  SOURCE is a byte count: that many samples of silence (128)
//   file     SOURCE is copied as it is
// Paths are relative to the manifest's folder.
#pragma once

#include <string>
#include <vector>

#include "tools/diag.h"
#include "tools/rhf.h"

namespace tool {

// Makes every entry and checks them against each other: the level's tiles
// must be images of the archive, 128 pixels wide and high (a raw tile
// exactly so), and a run-length tile with transparent pixels must show
// layer 1 through its cells. `sources` gets every file read.
bool manifest_build(const std::string& manifest_path, std::vector<rhf_item>* items,
                    std::vector<std::string>* sources, tool_error* err);

}  // namespace tool
