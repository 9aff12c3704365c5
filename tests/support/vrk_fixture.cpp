// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/vrk_fixture.h"

void music_test::SetUp() {
    game_test::SetUp();
    ASSERT_EQ(snd_init(&snd_buffer, 1), 1);
    ASSERT_TRUE(mix_init(44100));
}

int32_t music_test::load(const bytes& module) {
    write_file("output.vrk", module);
    // Stays -1 when the loader returns normally.
    int32_t code = -1;
    testing::internal::CaptureStdout();
    sim_run_part([] { vrk_load("output.vrk"); }, &code);
    printed = testing::internal::GetCapturedStdout();
    return code;
}

void music_test::start(const vrk_song& song) {
    // Repeated here so that a second start in one test does not inherit mixer settings from the
    // first.
    ASSERT_TRUE(mix_init(44100));  // the defaults, as at start-up
    ASSERT_EQ(load(build_module(song)), -1) << (sim_boxes().empty() ? "" : box_lines().back());
    song_start();
}

// When tick_counter is already 1, only the final tick runs.
void music_test::next_row() {
    while (tick_counter != 1) seq_tick();
    seq_tick();
}
