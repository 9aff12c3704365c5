// SPDX-License-Identifier: GPL-2.0-or-later
// Whether a program may write a file it was told to write, asked before it
// reads or writes anything: a FIFO or a device would block it or take the
// output somewhere else, and a file that the same run reads would be
// destroyed by the writing.
#pragma once

#include <string>
#include <vector>

// Null when `output` may be written: it does not exist yet, or it is a
// regular file that is none of `inputs`. Links are followed and `..`
// resolved, and a file under another name (a hard link) is the same file.
// Otherwise why not, to follow the name in a message: "is not a regular
// file" or "is a file this run reads".
const char* output_file_refusal(const std::string& output,
                                const std::vector<std::string>& inputs);
