// SPDX-License-Identifier: GPL-2.0-or-later
// The benchmark program's entry point and the content it measures.

#include "bench/bench.h"

#include <cstdio>
#include <cstdlib>

namespace bench {

const tool::rhf_archive& archive() {
    // The lambda runs on the first call only. The archive is never freed, so references to it hold
    // until the process ends.
    static tool::rhf_archive* loaded = [] {
        auto* a = new tool::rhf_archive;
        tool::tool_error err;
        if (!tool::rhf_load_file(game_dir() + "/nur.rhf", a, &err)) {
            std::fprintf(stderr, "bench: %s\n", tool::error_text(err).c_str());
            std::exit(2);
        }
        return a;
    }();
    return *loaded;
}

const uint8_t* entry(const std::string& name) {
    const tool::rhf_record* r = archive().find(name);
    if (!r) {
        std::fprintf(stderr, "bench: the archive has no %s\n", name.c_str());
        std::exit(2);
    }
    return archive().bytes(*r);
}

tool::image8 decoded(const std::string& name) {
    const tool::rhf_record* r = archive().find(name);
    tool::image8 im;
    bool full = false;
    std::string why;
    // A missing entry stops at the first test, before r is used, and leaves the reason in the
    // message empty.
    if (!r || !tool::hpx_decode(archive().bytes(*r), r->size, &im, &full, &why)) {
        std::fprintf(stderr, "bench: cannot decode %s: %s\n", name.c_str(), why.c_str());
        std::exit(2);
    }
    return im;
}

// Both folders are fixed when the program is built.
std::string game_dir() { return std::string(TAV_BINARY_DIR) + "/game"; }
std::string demo_input() { return std::string(TAV_SOURCE_DIR) + "/docs/demo-input.txt"; }

}  // namespace bench

// Expands to main. Cases registered by static initialisers, as in blit_bench.cpp, are already
// listed by then.
BENCHMARK_MAIN();
