// SPDX-License-Identifier: GPL-2.0-or-later
// The mixer: blocks cut at tick boundaries, one-shot and looped play with
// the 8.8 step, the volume rows and the master volume, and the sound
// effects from the archive.

#include <cstring>
#include <vector>

#include "res/rhf.h"
#include "tests/support/sound_fixture.h"

namespace {

class mixer_test : public sound_test {
protected:
    // Puts `data` on channel k as the sequencer would: volume 64, step 1.0.
    void play(uint8_t k, const std::vector<uint8_t>& data, uint32_t loop_start = 0,
              uint32_t loop_len = 0) {
        mix_channel& c = channel(k);
        c.smp_ptr = data.data();
        c.smp_len = static_cast<uint32_t>(data.size());
        c.smp_pos = 0;
        c.frac = 0;
        c.loop_start = loop_start;
        c.loop_len = loop_len;
        c.step = 256;
        c.volume = 64;
    }
    // What channel values added to silence in the last block.
    int32_t added(uint32_t i) const { return mix_buffer[i] - 1024; }
};

std::vector<uint8_t> ramp(uint32_t n) {
    std::vector<uint8_t> v(n);
    for (uint32_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + 1);
    return v;
}

TEST_F(mixer_test, a_block_is_cut_where_ticks_begin_and_carries_the_rest) {
    start();
    struct row {
        uint32_t rest_before;
        uint16_t tick;
        uint32_t rest_after;
        uint8_t ticks;  // begun in the block
    };
    const row rows[] = {
        {0, 848, 672, 2},     // ticks at 0 and 848
        {1500, 848, 476, 0},  // no tick begins in the block
        {1024, 848, 848, 1},  // a tick begins at the block's very end
        {100, 848, 772, 2},   // the rest, then a tick at 100 that runs on
        {0, 1024, 0, 1},      // one tick, exactly a block
        {0, 300, 176, 4},     // ticks at 0, 300, 600 and 900
    };
    // A looped ramp shows that the segments follow each other without a gap
    // or an overlap, however the block is cut.
    const std::vector<uint8_t> data = ramp(4096);
    for (const row& r : rows) {
        play(0, data, 0, 4096);
        tick_samples = r.tick;
        tick_rest = r.rest_before;
        tick_counter = 200;  // far from a row: each tick only counts down
        mix_block();
        EXPECT_EQ(tick_rest, r.rest_after) << r.rest_before << " " << r.tick;
        EXPECT_EQ(200 - tick_counter, r.ticks) << r.rest_before << " " << r.tick;
        EXPECT_EQ(channel(0).smp_pos, 1024u);
        for (uint32_t i = 0; i < SND_BLOCK; ++i) {
            ASSERT_EQ(added(i), vol_table[64][data[i]]) << i;
        }
    }
    tick_samples = 848;
    EXPECT_EQ(sim_call_count(sim_op::ds_lock), 6u);
}

TEST_F(mixer_test, one_shot_play_stops_at_its_length) {
    start();
    const std::vector<uint8_t> data(100, 200);
    struct row {
        const char* what;
        uint32_t loop_len;
    };
    // A loop of fewer than 3 bytes is no loop.
    for (const row& r : {row{"one-shot", 0}, row{"loop of 2", 2}}) {
        play(3, data, 0, r.loop_len);
        mix_block();
        for (uint32_t i = 0; i < 100; ++i) ASSERT_EQ(added(i), 72) << r.what << i;
        for (uint32_t i = 100; i < SND_BLOCK; ++i) ASSERT_EQ(added(i), 0) << r.what << i;
        EXPECT_EQ(channel(3).smp_pos, 100u) << r.what;
        mix_block();
        EXPECT_EQ(added(0), 0) << r.what;
        EXPECT_EQ(channel(3).smp_pos, 100u) << r.what;
    }
}

TEST_F(mixer_test, half_steps_use_each_byte_twice_and_carry_the_fraction) {
    start();
    const std::vector<uint8_t> data = ramp(2000);
    for (uint8_t frac : {0, 128}) {
        play(14, data);
        channel(14).step = 128;
        channel(14).frac = frac;
        mix_block();
        // From a fraction of 128 the first carry comes after one sample.
        const uint32_t shift = frac ? 1 : 0;
        for (uint32_t i = 0; i < SND_BLOCK; ++i) {
            ASSERT_EQ(added(i), vol_table[64][data[(i + shift) / 2]]) << i;
        }
        EXPECT_EQ(channel(14).smp_pos, 512u);
        EXPECT_EQ(channel(14).frac, frac);
    }
    // A step of 1.5: whole byte, then the half that carries every other one.
    play(14, data);
    channel(14).step = 0x180;
    mix_block();
    EXPECT_EQ(added(1), vol_table[64][data[1]]);
    EXPECT_EQ(added(2), vol_table[64][data[3]]);
    EXPECT_EQ(added(3), vol_table[64][data[4]]);
    EXPECT_EQ(channel(14).smp_pos, 1536u);
}

TEST_F(mixer_test, looped_play_goes_back_to_the_loop_start) {
    start();
    const std::vector<uint8_t> data = ramp(1500);
    play(5, data, 1000, 500);
    channel(5).smp_pos = 1490;
    mix_block();
    EXPECT_EQ(added(9), vol_table[64][data[1499]]);
    EXPECT_EQ(added(10), vol_table[64][data[1000]]);
    EXPECT_EQ(added(509), vol_table[64][data[1499]]);
    EXPECT_EQ(added(510), vol_table[64][data[1000]]);
    EXPECT_EQ(added(1023), vol_table[64][data[1000 + 13]]);
    // A step past the loop's end lands as far into the loop again.
    play(5, data, 1000, 500);
    channel(5).smp_pos = 1498;
    channel(5).step = 0x300;
    mix_block();
    EXPECT_EQ(added(0), vol_table[64][data[1498]]);
    EXPECT_EQ(added(1), vol_table[64][data[1001]]);
    EXPECT_EQ(added(2), vol_table[64][data[1004]]);
    // smp_len plays no part in looped play.
    play(5, data, 1000, 500);
    channel(5).smp_len = 10;
    mix_block();
    EXPECT_EQ(added(1023), vol_table[64][data[1000 + 23]]);
}

TEST_F(mixer_test, volume_rows_scale_the_signed_sample) {
    start();
    struct row {
        uint8_t volume;
        uint8_t byte;
        int8_t value;
    };
    const row rows[] = {
        {64, 0, -128}, {64, 128, 0},  {64, 255, 127}, {64, 127, -1},
        {32, 0, -64},  {32, 1, -64},  {32, 255, 63},  {32, 129, 0},
        {1, 0, -2},    {1, 127, -1},  {1, 255, 1},    {0, 0, 0},
        {0, 255, 0},   {48, 0, -96},  {48, 255, 95},
    };
    for (const row& r : rows) {
        EXPECT_EQ(vol_table[r.volume][r.byte], r.value)
            << int(r.volume) << " " << int(r.byte);
    }
}

// Channels 0 to 13 go through the master volume, 14 and 15 do not; a
// channel volume above 64 counts as 64.
TEST_F(mixer_test, master_volume_scales_channels_0_to_13_only) {
    start();
    struct row {
        uint8_t k;
        uint8_t volume;
        uint8_t master;
        uint8_t byte;
        int32_t adds;
    };
    const row rows[] = {
        {0, 64, 64, 255, 127},  {0, 64, 32, 255, 63},   {0, 64, 32, 0, -64},
        {13, 64, 32, 255, 63},  {14, 64, 32, 255, 127}, {15, 64, 32, 0, -128},
        {0, 32, 32, 0, -32},    {0, 100, 64, 0, -128},  {14, 200, 64, 0, -128},
        {0, 0, 64, 0, 0},       {0, 64, 0, 255, 0},
    };
    for (const row& r : rows) {
        const std::vector<uint8_t> data(2000, r.byte);
        play(r.k, data);
        channel(r.k).volume = r.volume;
        master_volume = r.master;
        mix_block();
        EXPECT_EQ(added(0), r.adds) << int(r.k) << " " << int(r.volume);
        EXPECT_EQ(added(1023), r.adds) << int(r.k) << " " << int(r.volume);
        channel(r.k).smp_ptr = nullptr;
    }
}

TEST_F(mixer_test, every_channel_adds_into_the_same_values) {
    start();
    const std::vector<uint8_t> loud(2000, 255);
    for (uint8_t k = 0; k < MIX_CHANNELS; ++k) play(k, loud);
    mix_block();
    EXPECT_EQ(mix_buffer[0], 1024 + 16 * 127);
    EXPECT_EQ(sim_audio().back(), 255);  // clipped
}

class sfx_test : public mixer_test {
protected:
    // The archive's entries in memory, as start-up reads them.
    void load(const std::vector<archive_item>& items) {
        install(items);
        ASSERT_GT(rhf_open(), 0);
        ASSERT_EQ(rhf_load(), 0);
    }
    // Values of the next `blocks` blocks that are not silence.
    uint32_t sounding_samples(uint32_t blocks) {
        uint32_t n = 0;
        for (uint32_t b = 0; b < blocks; ++b) {
            mix_block();
            for (uint32_t i = 0; i < SND_BLOCK; ++i) n += mix_buffer[i] != 1024;
        }
        return n;
    }
};

TEST_F(sfx_test, an_effect_plays_its_entry_once_at_half_a_byte_a_sample) {
    load({{"PAL", bytes(768, 0)}, {"EXPLOD02.PCM", bytes(26267, 200)}});
    start();
    channel(15).period = 77;
    channel(15).fx_flags = 5;
    sfx_start("EXPLOD02.PCM", 15, 26267);
    EXPECT_EQ(channel(15).step, 128);
    EXPECT_EQ(channel(15).volume, 64);
    EXPECT_EQ(channel(15).smp_len, 26267u);
    EXPECT_EQ(channel(15).smp_ptr, rhf_find("EXPLOD02.PCM"));
    EXPECT_EQ(channel(15).period, 77);  // the sequencer's fields stay
    EXPECT_EQ(channel(15).fx_flags, 5);
    channel(15).fx_flags = 0;  // no slide of the sequencer's to run on it
    EXPECT_EQ(sounding_samples(60), 52534u);
    EXPECT_EQ(channel(15).smp_pos, 26267u);
}

// The length comes from the caller, the entry from the archive: the effect
// stops at whichever ends first. The short entry lies last in the data, so
// a read past it would leave the archive's block.
TEST_F(sfx_test, an_effect_never_plays_past_its_entry) {
    load({{"PAL", bytes(768, 0)}, {"HURT01.PCM", bytes(1000, 200)}});
    start();
    sfx_start("HURT01.PCM", 14, 8441);
    EXPECT_EQ(channel(14).smp_len, 1000u);
    EXPECT_EQ(sounding_samples(12), 2000u);
    sfx_start("HURT01.PCM", 14, 300);
    EXPECT_EQ(sounding_samples(2), 600u);
}

TEST_F(sfx_test, a_missing_entry_silences_the_channel) {
    load({{"PAL", bytes(768, 0)}, {"PEOW01.PCM", bytes(6615, 200)}});
    start();
    sfx_start("PEOW01.PCM", 13, 6615);
    mix_block();
    channel(13).frac = 128;
    sfx_start("NOPE.PCM", 13, 6615);
    EXPECT_EQ(channel(13).smp_ptr, nullptr);
    EXPECT_EQ(channel(13).smp_pos, 0u);
    EXPECT_EQ(channel(13).frac, 128);
    EXPECT_EQ(sounding_samples(2), 0u);
    // Starting again cuts what played and begins at the first byte.
    sfx_start("PEOW01.PCM", 13, 6615);
    EXPECT_EQ(channel(13).smp_pos, 0u);
    EXPECT_EQ(sounding_samples(1), 1024u);
}

TEST_F(sfx_test, with_sound_off_an_effect_changes_nothing) {
    load({{"PAL", bytes(768, 0)}, {"PEOW01.PCM", bytes(6615, 200)}});
    start();
    const std::vector<uint8_t> data(10, 1);
    play(13, data);
    mix_channel before;
    std::memcpy(&before, &channel(13), sizeof before);
    sound_off = 1;
    sfx_start("PEOW01.PCM", 13, 6615);
    EXPECT_EQ(std::memcmp(&before, &channel(13), sizeof before), 0);
    // The call is still seen by the platform's trace.
    ASSERT_EQ(sim_sfx_calls().size(), 1u);
    EXPECT_EQ(sim_sfx_calls()[0].name, "PEOW01.PCM");
    EXPECT_EQ(sim_sfx_calls()[0].channel, 13);
    EXPECT_EQ(sim_sfx_calls()[0].length, 6615u);
}

TEST_F(sfx_test, a_failed_mixer_allocation_leaves_the_game_silent) {
    const uint32_t sizes[] = {65 * 256, 4096, 65536,
                              static_cast<uint32_t>(64 * sizeof(smp_header)),
                              static_cast<uint32_t>(16 * sizeof(mix_channel))};
    for (uint32_t size : sizes) {
        tav_reset();
        sim_reset();
        install(minimal_game());
        sim_fail_alloc(size);
        sim_set_frame_limit(20);
        EXPECT_EQ(sim_run(), 0) << size;
        EXPECT_EQ(box_lines(), std::vector<std::string>{
                                   "TAV error: ! mix_init: not enough memory for the mixer"})
            << size;
        EXPECT_EQ(sim_passes(), 20u) << size;
        EXPECT_EQ(sound_off, 1) << size;
        EXPECT_EQ(sim_call_count(sim_op::ds_get_position), 0u) << size;
        EXPECT_EQ(mix_channels, nullptr) << size;
        sfx_start("PEOW01.PCM", 13, 6615);  // nothing to play on
    }
}

}  // namespace
