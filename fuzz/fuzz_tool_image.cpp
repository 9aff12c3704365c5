// SPDX-License-Identifier: GPL-2.0-or-later
// Bytes as an image entry given to `tav-tool hpx to-png`: decoded, and
// written as the PNG the verb writes (to the null device).

#include <string>

#include "fuzz/fuzz_tool.h"
#include "tools/hpx.h"
#include "tools/palette.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tool::image8 im;
    bool full = false;
    std::string why;
    if (!tool::hpx_decode(data, size, &im, &full, &why)) return 0;
    static const tool::rhf_archive a = fuzz_tool_archive({});
    static const tool::palette pal =
        tool::palette_from_bytes(reinterpret_cast<const uint8_t*>(a.data.data()));
    tool::tool_error err;
    tool::image_save_png("/dev/null", im, pal, &err);
    return 0;
}
