// SPDX-License-Identifier: GPL-2.0-or-later
// The loader's and the sequencer's tests stand on this: the mixer's records
// as start-up allocates them and modules loaded from the test's folder.
#pragma once

#include <string>

#include "sound/device.h"
#include "sound/mixer.h"
#include "sound/seq.h"
#include "sound/vrk.h"
#include "tests/support/harness.h"
#include "tests/support/vrk_builder.h"

// The device up on the simulated platform and mix_init(44100) before each
// test, as start-up leaves them for the module.
class music_test : public game_test {
protected:
    void SetUp() override;
    // Writes output.vrk and loads it: -1 when vrk_load returned, otherwise
    // the exit code it ended the process with. The text written to standard
    // output goes into `printed`.
    int32_t load(const bytes& module);
    // Loads the module and starts the song (with its first block).
    void start(const vrk_song& song);
    // Runs ticks up to and including the one that decodes the next row.
    void next_row();
    std::string printed;
};
