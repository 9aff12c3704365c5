// SPDX-License-Identifier: GPL-2.0-or-later
// Bytes as the "LEVEL.YAT" entry given to `tav-tool level show`, drawn as
// the verb draws it, at a scale of 1 to 8 taken from the input's length.
// The tiles it names are there as the name's first letter says: A to T a
// good tile (with see-through pixels when drawn in run-length form), U to
// Z one of another size, anything else none at all.

#include <string>

#include "fuzz/fuzz_tool.h"
#include "tools/hpx.h"
#include "tools/level.h"
#include "tools/level_show.h"

namespace {

std::string tile(uint16_t width, uint16_t height, bool holes) {
    tool::image8 im = tool::image_blank(width, height);
    for (size_t i = 0; i < im.index.size(); ++i) {
        im.index[i] = static_cast<uint8_t>(i * 7);
        im.opaque[i] = !holes || (i / 13) % 3 != 0;
    }
    return tool::hpx_encode(im);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;  // the archive refuses an empty entry
    tool::level_data level;
    tool::tool_error err;
    // Decoded here only to learn the tile names; level_draw decodes again.
    if (!tool::level_decode(data, size, "LEVEL.YAT", &level, &err)) return 0;
    static const std::string raw = tile(128, 128, false);
    static const std::string see_through = tile(128, 128, true);
    static const std::string other = tile(64, 130, false);
    std::vector<std::pair<std::string, std::string>> entries = {
        {"LEVEL.YAT", std::string(reinterpret_cast<const char*>(data), size)}};
    for (const tool::level_tile& t : level.tiles) {
        const char c = t.name[0];
        if (c >= 'A' && c <= 'T') entries.push_back({t.name + ".HPX", t.rle() ? see_through : raw});
        if (c >= 'U' && c <= 'Z') entries.push_back({t.name + ".HPX", other});
    }
    const tool::rhf_archive a = fuzz_tool_archive(entries);
    tool::level_picture picture;
    tool::level_draw(a, "nur.rhf", 1 + size % 8, &picture, &err);
    return 0;
}
