// SPDX-License-Identifier: GPL-2.0-or-later
// The scroll step and the wave release: row steps, delays, the wrap of a
// layer and the replay of the wave script from its empty record.

#include <map>

#include "game/objects.h"
#include "res/level.h"
#include "res/scroll.h"
#include "tests/support/harness.h"
#include "tests/support/level_fixture.h"

namespace {

class scroll_test : public game_test {
protected:
    // The script as the loader leaves it: the empty record, then `records`.
    void set_script(const std::vector<wave_record>& records) {
        script.assign(WAVE_SCRIPT_SIZE, 0xEE);
        script[0] = script[1] = 0;
        uint32_t at = 2;
        record_at.clear();
        for (size_t k = 0; k < records.size(); ++k) {
            record_at[at] = static_cast<int>(k);
            bytes rec;
            put_wave_record(rec, records[k]);
            std::copy(rec.begin(), rec.end(), script.begin() + at);
            at += static_cast<uint32_t>(rec.size());
        }
        wave_script = script.data();
        wave_script_end = at;
        wave_cursor = 2;
    }
    void set_layers(uint16_t count, uint16_t rows0, uint16_t rows1 = 12) {
        layer_count = count;
        scroll_layers[0] = scroll_layer{rows0, 0, 2, 0, 0, 0};
        scroll_layers[1] = scroll_layer{rows1, 0, 1, 0, 0, 0};
    }
    // Steps `frames` frames; returns (frame, record index) for every record
    // released, -1 for the empty record. A release is seen as a cursor move.
    std::vector<std::pair<int, int>> run(int frames) {
        std::vector<std::pair<int, int>> out;
        for (int f = 1; f <= frames; ++f) {
            const uint32_t before = wave_cursor;
            const uint16_t row = scroll_layers[0].row;
            scroll_step();
            EXPECT_LE(wave_cursor, wave_script_end) << "frame " << f;
            if (wave_cursor != before) {
                // After a wrap the cursor ends just past the empty record.
                const bool wrapped = scroll_layers[0].row == 0 && row != 0;
                const uint32_t from = wrapped || wave_cursor == 2 ? 0 : before;
                out.emplace_back(f, from == 0 ? -1 : record_at.at(from));
            }
        }
        return out;
    }
    bytes script;
    std::map<uint32_t, int> record_at;
};

TEST_F(scroll_test, single_steps) {
    struct row {
        const char* what;
        scroll_layer before;  // rows, pos, speed, delay, delay_left, row
        scroll_layer after;
        bool releases;
    };
    const row rows[] = {
        {"row step", {10, 126, 2, 0, 0, 0}, {10, 0, 2, 0, 0, 1}, true},
        {"no row step", {10, 124, 2, 0, 0, 0}, {10, 126, 2, 0, 0, 0}, false},
        {"pos 127 stays", {10, 125, 2, 0, 0, 3}, {10, 127, 2, 0, 0, 3}, false},
        {"overshoot keeps the rest", {10, 127, 2, 0, 0, 0}, {10, 1, 2, 0, 0, 1}, true},
        {"delay_left counts down", {10, 126, 2, 2, 1, 0}, {10, 126, 2, 2, 0, 0}, false},
        {"step reloads delay_left", {10, 126, 2, 2, 0, 0}, {10, 0, 2, 2, 2, 1}, true},
        {"wrap past rows - 6", {10, 126, 2, 0, 0, 4}, {10, 0, 2, 0, 0, 0}, true},
        {"6 rows wrap at once", {6, 126, 2, 0, 0, 0}, {6, 0, 2, 0, 0, 0}, true},
        {"fewer than 6 rows", {2, 126, 2, 0, 0, 0}, {2, 0, 2, 0, 0, 0}, true},
        {"no rows", {0, 126, 2, 0, 0, 0}, {0, 0, 2, 0, 0, 0}, true},
        {"7 rows: row 1 is the last", {7, 126, 2, 0, 0, 0}, {7, 0, 2, 0, 0, 1}, true},
    };
    for (const row& r : rows) {
        set_script({{{0, 1, 2}}, {}});
        wave_cursor = 10;  // on record 1, so a wrap shows as a cursor reset
        layer_count = 1;
        scroll_layers[0] = r.before;
        scroll_step();
        const scroll_layer& a = scroll_layers[0];
        EXPECT_EQ(a.rows, r.after.rows) << r.what;
        EXPECT_EQ(a.pos, r.after.pos) << r.what;
        EXPECT_EQ(a.delay_left, r.after.delay_left) << r.what;
        EXPECT_EQ(a.row, r.after.row) << r.what;
        const bool wrapped = r.releases && r.after.row == 0;
        // Record 1 is empty: releasing it moves the cursor by 2. A wrap
        // releases the leading empty record and leaves the cursor on record 0.
        const uint32_t cursor = !r.releases ? 10 : wrapped ? 2 : 12;
        EXPECT_EQ(wave_cursor, cursor) << r.what;
    }
}

TEST_F(scroll_test, a_cycle_of_10_rows_releases_records_0_to_3_then_wraps) {
    set_script({{{3, 0, 0}}, {}, {{3, 0, 0}, {4, 0, 0}}, {{4, 1, 1}}, {{9, 9, 9}}, {}});
    set_layers(2, 10);
    const auto got = run(2 * 320 + 64);
    const std::vector<std::pair<int, int>> want = {
        {64, 0},  {128, 1}, {192, 2}, {256, 3}, {320, -1},
        {384, 0}, {448, 1}, {512, 2}, {576, 3}, {640, -1}, {704, 0}};
    EXPECT_EQ(got, want);
    // Layer 1 goes at its own speed and wraps on its own 12 rows.
    EXPECT_EQ(scroll_layers[1].row, (704 / 128) % 7);
    EXPECT_EQ(scroll_layers[1].pos, 704 % 128);
}

TEST_F(scroll_test, six_rows_or_fewer_never_release_a_record) {
    for (uint16_t rows : {0, 1, 5, 6}) {
        set_script({{{3, 0, 0}}});
        set_layers(1, rows);
        for (int f = 0; f < 64 * 5; ++f) {
            scroll_step();
            EXPECT_EQ(scroll_layers[0].row, 0) << rows;
            ASSERT_EQ(wave_cursor, 2u) << rows;
        }
    }
}

TEST_F(scroll_test, game_over_delay_gives_one_release_per_192_frames) {
    set_script({{}, {}, {}, {}, {}, {}, {}, {}, {}, {}});
    set_layers(2, 20);
    for (scroll_layer& l : scroll_layers) l.delay = 2;
    const auto got = run(192 * 3);
    const std::vector<std::pair<int, int>> want = {{190, 0}, {382, 1}, {574, 2}};
    EXPECT_EQ(got, want);
    // Frames 1, 4, 7 ... step: 192 steps of one pixel for layer 1.
    EXPECT_EQ(scroll_layers[1].row, 1);
    EXPECT_EQ(scroll_layers[1].pos, 64);
}

TEST_F(scroll_test, one_layer_leaves_layer_1_alone) {
    set_script({});
    set_layers(1, 10);
    run(300);
    EXPECT_EQ(scroll_layers[1].pos, 0);
    EXPECT_EQ(scroll_layers[1].row, 0);
    EXPECT_EQ(scroll_layers[0].row, 4);
}

// A script shorter than the cycle: the records that are not there count as
// empty, and nothing behind the copied records is ever read.
TEST_F(scroll_test, a_short_script_releases_empty_records_past_its_end) {
    set_script({{{3, 0, 0}}, {{3, 0, 0}}});
    set_layers(1, 12);
    const auto got = run(7 * 64 + 64);
    const std::vector<std::pair<int, int>> want = {
        {64, 0}, {128, 1}, {448, -1}, {512, 0}};
    EXPECT_EQ(got, want);
}

// Each spawn takes its type to object_spawn, x as stored and y from layer
// 0's position after this frame's step, all in 16 bits.
TEST_F(scroll_test, spawns_get_x_and_the_y_of_the_record) {
    set_script({{{3, 100, 0}, {9, 65535, 300}, {4, 7, 86}}});
    layer_count = 1;
    scroll_layers[0] = scroll_layer{10, 127, 3, 0, 0, 0};  // steps to pos 2
    scroll_step();
    ASSERT_EQ(object_count, 3);
    EXPECT_EQ(object_pool[0].type, 3);
    EXPECT_EQ(object_pool[0].x, 100);
    EXPECT_EQ(object_pool[0].y, 88);
    EXPECT_EQ(object_pool[1].type, 0);  // no template of its own
    EXPECT_EQ(object_pool[1].x, -1);
    EXPECT_EQ(object_pool[1].y, 2 - 214);  // above the screen
    EXPECT_EQ(object_pool[2].type, 4);
    EXPECT_EQ(object_pool[2].x, 7);
    EXPECT_EQ(object_pool[2].y, 2);
}

// A full pool drops the spawns it has no room for; the cursor still moves
// past them, so the next record is read from its own start.
TEST_F(scroll_test, a_full_pool_skips_spawns_but_keeps_the_script_in_step) {
    set_script({{{3, 100, 0}, {4, 50, 0}, {3, 60, 0}}, {{4, 70, 10}}});
    object_count = OBJECT_POOL_SIZE - 1;
    wave_release();
    EXPECT_EQ(object_count, OBJECT_POOL_SIZE);
    EXPECT_EQ(object_pool[OBJECT_POOL_SIZE - 1].x, 100);
    EXPECT_EQ(wave_cursor, 2u + 2 + 18);
    wave_release();
    EXPECT_EQ(wave_cursor, 2u + 2 + 18 + 2 + 6);
    object_count = 0;
    wave_cursor = 2 + 2 + 18;
    wave_release();
    ASSERT_EQ(object_count, 1);
    EXPECT_EQ(object_pool[0].type, 4);
    EXPECT_EQ(object_pool[0].x, 70);
    EXPECT_EQ(object_pool[0].y, 76);
}

}  // namespace
