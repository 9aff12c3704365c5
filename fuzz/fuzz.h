// SPDX-License-Identifier: GPL-2.0-or-later
// What the fuzz targets share: a quiet standard output, and a game and
// platform reset for each input, with the archive served from memory so
// that no input touches the disk.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "app/app.h"
#include "platform/sim/sim.h"
#include "res/rhf.h"
#include "tests/support/bytes.h"
#include "tests/support/images.h"
#include "tests/support/level_fixture.h"
#include "tests/support/vrk_builder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// The loaders' progress lines would drown libFuzzer's own; they go to the
// null device once, on the first input.
inline void fuzz_quiet() {
    static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
    (void)quiet;
}

// One input's run on a game and platform in their start-up state (the
// previous run put them back), with `archive` as "nur.rhf" and a silent
// "output.vrk" beside it. All of it is released again when the run ends,
// so that libFuzzer sees as many frees as allocations and does not hunt
// for leaks on every input.
struct fuzz_run {
    explicit fuzz_run(bytes archive) {
        fuzz_quiet();
        sim_keep_records(false);  // no target reads the calls or the sound
        sim_add_file("nur.rhf", std::move(archive));
        sim_add_file("output.vrk", silent_module());
    }
    ~fuzz_run() {
        tav_reset();
        sim_reset();
    }
    fuzz_run(const fuzz_run&) = delete;
    fuzz_run& operator=(const fuzz_run&) = delete;

    // The archive opened and loaded; false when either fails.
    bool load() { return rhf_open() != 0 && rhf_load() == 0; }
};
