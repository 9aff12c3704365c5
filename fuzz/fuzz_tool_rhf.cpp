// SPDX-License-Identifier: GPL-2.0-or-later
// Bytes as an archive file given to `tav-tool rhf list` and `rhf extract`:
// read with every field checked, each name shown escaped, and every entry
// cut out of the data area, as the two verbs do.

#include <string>

#include "core/core.h"
#include "fuzz/fuzz_tool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file(reinterpret_cast<const char*>(data), size);
    tool::rhf_archive a;
    tool::tool_error err;
    if (!tool::rhf_read(file, "nur.rhf", &a, &err)) return 0;
    for (const tool::rhf_record& r : a.records) {
        char shown[4 * 32 + 1];
        core_shown_name(r.name.c_str(), shown, sizeof shown);
        const tool::rhf_record* found = a.find(r.name);
        // The first entry of a name is what extract writes.
        if (a.data.substr(found->offset, found->size).size() != found->size) __builtin_trap();
    }
    return 0;
}
