// SPDX-License-Identifier: GPL-2.0-or-later
// What every command-line program of ours answers the same way: the tools,
// tav-headless and the game's own options alike.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// True when the command line is just --help, -h or --version: the answer
// (the usage, or "NAME VERSION") is then on standard output and the
// program ends with 0.
inline bool cli_help_or_version(int argc, char** argv, const char* name,
                                const char* usage, const char* version) {
    if (argc != 2) return false;
    const char* a = argv[1];
    if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h")) {
        std::fputs(usage, stdout);
        return true;
    }
    if (!std::strcmp(a, "--version")) {
        std::printf("%s %s\n", name, version);
        return true;
    }
    return false;
}

// A wrong command line: "NAME: what" and the usage on standard error, and
// 2, the exit code for it.
inline int cli_usage(const char* name, const std::string& what, const char* usage) {
    std::fprintf(stderr, "%s: %s\n%s", name, what.c_str(), usage);
    return 2;
}

// A count from 1 to max: all of `s`, in decimal.
inline bool cli_count(const char* s, uint32_t max, uint32_t* out) {
    char* end = nullptr;
    const unsigned long long v = std::strtoull(s, &end, 10);
    if (!*s || *end || v == 0 || v > max) return false;
    *out = static_cast<uint32_t>(v);
    return true;
}
