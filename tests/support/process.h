// SPDX-License-Identifier: GPL-2.0-or-later
// Running the built programs from a test.
#pragma once

#include <string>

struct process_result {
    int exit_code;       // the program's exit status, -1 if it did not exit
    std::string output;  // standard output and standard error, merged
};

// Runs a shell command line in the current folder.
process_result run_command(const std::string& command);
std::string shell_quote(const std::string& s);
