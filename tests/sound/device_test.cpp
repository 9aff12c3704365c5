// SPDX-License-Identifier: GPL-2.0-or-later
// The output stage and the block pump: which block is due, how a block is
// turned into bytes and written, and what a lost buffer costs.

#include <cstring>

#include "tests/support/sound_fixture.h"

namespace {

// Drives the output stage against a simulated sound device and checks the bytes, positions and
// call counts it leaves behind. Some cases fill mix_buffer and set snd_block_pos by hand, then
// call snd_write_block, so the write is tested without the mixer. Others move the play cursor and
// call snd_pump, which finds the due block, renders it and records it in snd_last_pos. The last
// case goes through the game's whole start-up with sim_run. Game and device state is global, so
// table rows that need a fresh start reset both before start or install.
class device_test : public sound_test {};

// The 1365 values run from 342, which gives 0, to 1706, which gives 255. Silence lies 682 above
// the lower end: 682 * 255 / 1364 = 127.5, rounded down to 127.
TEST_F(device_test, out_table_maps_1365_values_around_silence_onto_bytes) {
    start();
    struct row {
        int16_t mix;
        uint8_t out;
    };
    // Below 0 and above 2047 are the mix values the write limits first.
    const row rows[] = {{-1000, 0}, {-1, 0},   {0, 0},      {340, 0},
                        {341, 0},   {342, 0},  {1024, 127}, {1705, 254},
                        {1706, 255}, {2047, 255}, {2048, 255}, {3056, 255}};
    for (const row& r : rows) {
        std::fill(mix_buffer, mix_buffer + SND_BLOCK, r.mix);
        snd_block_pos = 2048;
        ASSERT_EQ(snd_write_block(), PLAT_OK);
        EXPECT_EQ(sim_sound_buffer()[2048], r.out) << r.mix;
        EXPECT_EQ(sim_sound_buffer()[2048 + 1023], r.out) << r.mix;
        // The table is indexed directly here, so mix values outside 0 to 2047 have to be left out.
        if (r.mix >= 0 && r.mix < 2048) {
            EXPECT_EQ(out_table[r.mix], r.out) << r.mix;
        }
    }
}

TEST_F(device_test, the_due_block_follows_the_cursors_block_and_wraps) {
    struct row {
        uint32_t buffer;
        uint32_t cursor;
        uint32_t due;
    };
    // Due is the start of the block after the cursor's, modulo the buffer size: cursor 63487 lies
    // in block 61, so block 62 is due, at 63488.
    const row rows[] = {
        {65536, 0, 1024},     {65536, 1023, 1024}, {65536, 1024, 2048},
        {65536, 63487, 63488}, {65536, 64511, 64512},
        // The block after the last is the first.
        {65536, 64512, 0},    {65536, 65535, 0},   {4096, 3072, 0},
        {2048, 1500, 0},
    };
    for (const row& r : rows) {
        tav_reset();
        sim_reset();
        start(r.buffer);
        // Block starts are multiples of 1024, so 4 matches none of them. With 0 left here, the
        // rows whose due block is 0 would look already rendered.
        snd_last_pos = 4;  // no block rendered yet
        sim_set_play_cursor(r.cursor);
        const uint32_t locks = sim_call_count(sim_op::ds_lock);
        snd_pump();
        EXPECT_EQ(snd_block_pos, r.due) << r.buffer << " " << r.cursor;
        EXPECT_EQ(snd_last_pos, r.due);
        EXPECT_EQ(sim_call_count(sim_op::ds_lock), locks + 1);
    }
}

TEST_F(device_test, a_block_is_rendered_once_however_many_ticks_see_it_due) {
    start();
    // Cursors 5000 and 5119 both lie in the block from 4096 to 5119, so 5120 stays due through all
    // three pumps.
    sim_set_play_cursor(5000);
    snd_pump();
    snd_pump();
    sim_set_play_cursor(5119);
    snd_pump();
    EXPECT_EQ(sim_call_count(sim_op::ds_lock), 1u);
    EXPECT_EQ(sim_audio().size(), 1024u);
    // A failed position leaves the tick without a block.
    sim_set_play_cursor(6000);
    // Only one query fails. The next pump must still find 6144 due, so the failed one may not mark
    // it as rendered.
    sim_fail(sim_op::ds_get_position, PLAT_FAIL, 1);
    snd_pump();
    EXPECT_EQ(sim_call_count(sim_op::ds_lock), 1u);
    snd_pump();
    EXPECT_EQ(sim_call_count(sim_op::ds_lock), 2u);
    EXPECT_EQ(snd_block_pos, 6144u);
}

TEST_F(device_test, with_sound_off_the_pump_makes_no_device_call) {
    start();
    const size_t calls = sim_calls().size();
    sound_off = 1;
    sim_set_play_cursor(9000);
    snd_pump();
    EXPECT_EQ(sim_calls().size(), calls);
    EXPECT_EQ(snd_last_pos, 0u);
}

TEST_F(device_test, a_lost_buffer_is_restored_once_and_the_lock_tried_again) {
    struct row {
        const char* what;
        int32_t failure;
        uint32_t failures;
        uint32_t restores;
        bool written;
    };
    // A second loss is returned to the caller instead of being restored again, and any other error
    // is returned without a restore.
    const row rows[] = {
        {"lost, then restored", DSERR_BUFFERLOST, 1, 1, true},
        {"lost twice", DSERR_BUFFERLOST, 2, 1, false},
        {"other failure", DSERR_GENERIC, 1, 0, false},
    };
    for (const row& r : rows) {
        tav_reset();
        sim_reset();
        start();
        // 1705 comes out as 254, which can't be mistaken for the buffer's initial 128.
        std::fill(mix_buffer, mix_buffer + SND_BLOCK, int16_t{1705});
        snd_block_pos = 3072;
        sim_fail(sim_op::ds_lock, r.failure, r.failures);
        const int32_t result = snd_write_block();
        EXPECT_EQ(result, r.written ? PLAT_OK : r.failure) << r.what;
        EXPECT_EQ(sim_call_count(sim_op::ds_restore), r.restores) << r.what;
        EXPECT_EQ(sim_call_count(sim_op::ds_unlock), r.written ? 1u : 0u) << r.what;
        // Offsets -1 and 1024 are the neighbouring bytes on either side, which show that the write
        // stays within its block.
        const uint8_t* block = sim_sound_buffer() + 3072;
        // The buffer starts out as 128 everywhere.
        const uint8_t expected = r.written ? 254 : 128;
        EXPECT_EQ(block[0], expected) << r.what;
        EXPECT_EQ(block[1023], expected) << r.what;
        EXPECT_EQ(block[1024], 128) << r.what;
        EXPECT_EQ(block[-1], 128) << r.what;
    }
}

// Only whole blocks of the device's buffer are used; fewer than two, or a
// size the device would not tell, leave the game silent.
TEST_F(device_test, start_up_uses_whole_blocks_of_the_buffer) {
    struct row {
        uint32_t device_bytes;
        bool caps_fail;
        uint32_t used;  // 0: silent
    };
    // Sizes are rounded down to a multiple of 1024: 5000 gives 4 blocks, 4096 bytes, while 2047
    // gives a single block and so silence.
    const row rows[] = {
        {65536, false, 65536}, {5000, false, 4096}, {3071, false, 2048},
        {2048, false, 2048},   {2047, false, 0},    {1024, false, 0},
        {0, false, 0},         {65536, true, 0},
    };
    for (const row& r : rows) {
        tav_reset();
        sim_reset();
        install(minimal_game());
        sim_set_sound_buffer_size(r.device_bytes);
        if (r.caps_fail) sim_fail(sim_op::ds_get_caps, PLAT_FAIL);
        uint32_t highest = 0;
        uint32_t wraps = 0;
        // Position 0 counts as a wrap only after a higher block was seen, so the initial value is
        // not counted.
        sim_on_frame([&](uint32_t) {
            if (snd_block_pos > highest) highest = snd_block_pos;
            if (snd_block_pos == 0 && highest > 0) ++wraps;
        });
        sim_set_frame_limit(200);
        EXPECT_EQ(sim_run(), 0);
        const std::string what = std::to_string(r.device_bytes);
        if (r.used == 0) {
            EXPECT_EQ(sound_off, 1) << what;
            EXPECT_EQ(box_lines().back(), "status window: Cannot initialize Direct Sound!")
                << what;
            EXPECT_EQ(sim_call_count(sim_op::ds_lock), 0u) << what;
            continue;
        }
        EXPECT_EQ(sound_off, 0) << what;
        EXPECT_TRUE(sim_boxes().empty()) << what;
        EXPECT_EQ(snd_buffer_size, r.used) << what;
        // The highest start is that of the last whole block, for example 4096 - 1024 = 3072. The
        // run is long enough to reach it even with 65536 bytes.
        EXPECT_EQ(highest, std::min(r.used, 200u * 706u) - SND_BLOCK) << what;
        // 200 ticks play 141120 samples: the small buffers wrap many times.
        if (r.used < 65536) {
            EXPECT_GT(wraps, 10u) << what;
        }
    }
}

}  // namespace
