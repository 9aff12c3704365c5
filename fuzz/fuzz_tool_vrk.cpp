// SPDX-License-Identifier: GPL-2.0-or-later
// Bytes as a module given to `tav-tool vrk dump`: its chunks read and
// written out as the score that builds them again.

#include <string>

#include "fuzz/fuzz_tool.h"
#include "tools/vrk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file(reinterpret_cast<const char*>(data), size);
    tool::vrk_module m;
    tool::tool_error err;
    if (tool::vrk_decode(file, "output.vrk", &m, &err)) tool::vrk_dump(m);
    return 0;
}
