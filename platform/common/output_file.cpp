// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/common/output_file.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

const char* output_file_refusal(const std::string& output,
                                const std::vector<std::string>& inputs) {
    std::error_code ec;
    const fs::file_status s = fs::status(output, ec);
    // A name that is not there (a dangling link too) becomes a new file.
    if (!fs::exists(s)) return nullptr;
    if (!fs::is_regular_file(s)) return "is not a regular file";
    for (const std::string& in : inputs) {
        if (!in.empty() && fs::equivalent(output, in, ec) && !ec) return "is a file this run reads";
    }
    return nullptr;
}
