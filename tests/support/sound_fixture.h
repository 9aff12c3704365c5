// SPDX-License-Identifier: GPL-2.0-or-later
// The sound system as start-up leaves it just before the song: the device
// playing its buffer on the simulated platform, the mixer allocated and its
// tables built.
#pragma once

#include "app/app.h"
#include "core/state.h"
#include "sound/device.h"
#include "sound/mixer.h"
#include "sound/seq.h"
#include "tests/support/harness.h"

class sound_test : public game_test {
protected:
    void start(uint32_t buffer_bytes = 65536) {
        sim_set_sound_buffer_size(buffer_bytes);
        ASSERT_EQ(snd_init(&snd_buffer, 1), 1);
        ASSERT_TRUE(mix_init(44100));
        mix_tables();
    }
    mix_channel& channel(uint8_t k) { return mix_channels[k]; }
};
