// What every command-line program of ours answers the same way.
#pragma once

#include <cstdio>
#include <cstring>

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
