// SPDX-License-Identifier: GPL-2.0-or-later
// The display set-up and the palette.

#include "video/display.h"

#include <string>

#include "app/app.h"
#include "app/window.h"
#include "tests/support/harness.h"
#include "video/sprite.h"

namespace {

// The display is the window's: start-up makes the window first.
class display_test : public game_test {
protected:
    void SetUp() override {
        game_test::SetUp();
        ASSERT_EQ(window_create(), WINDOW_OK);
    }
};

TEST_F(display_test, palette_components_are_shifted_in_8_bits) {
    ASSERT_NE(v_init(), 0u);
    bytes triples(768, 0);
    const uint8_t in[][3] = {{63, 0, 32}, {64, 65, 1}, {255, 128, 127}};
    const uint8_t out[][3] = {{252, 0, 128}, {0, 4, 4}, {252, 0, 252}};
    for (int i = 0; i < 3; ++i) {
        for (int c = 0; c < 3; ++c) triples[3 * (i + 1) + c] = in[i][c];
    }
    triples[765] = 63;  // the last entry is set as well
    EXPECT_TRUE(v_set_palette(triples.data()));
    const uint8_t* p = sim_palette();
    for (int i = 0; i < 3; ++i) {
        for (int c = 0; c < 3; ++c) EXPECT_EQ(p[4 * (i + 1) + c], out[i][c]) << i;
        EXPECT_EQ(p[4 * (i + 1) + 3], 0);
    }
    EXPECT_EQ(p[4 * 255], 252);
}

TEST_F(display_test, palette_failures_are_reported_to_the_caller) {
    ASSERT_NE(v_init(), 0u);
    const bytes triples(768, 1);
    sim_fail(sim_op::dd_create_palette, DDERR_GENERIC, 1);
    EXPECT_FALSE(v_set_palette(triples.data()));
    EXPECT_EQ(sim_call_count(sim_op::dd_set_palette), 0u);
    sim_fail(sim_op::dd_set_palette, DDERR_GENERIC, 1);
    EXPECT_FALSE(v_set_palette(triples.data()));
    EXPECT_TRUE(v_set_palette(triples.data()));
}

TEST_F(display_test, the_screen_is_recorded_once_with_its_pitch) {
    sim_set_pitch(1024);
    EXPECT_EQ(v_init(), 1024u * 600u);
    EXPECT_EQ(screen_ptr, sim_screen());
    EXPECT_EQ(screen_pitch, 1024);
    EXPECT_EQ(screen_height, 600u);
    EXPECT_EQ(screen_size, 1024u * 600u);
    // A pitch narrower than the mode cannot hold the picture.
    tav_reset();
    sim_reset();
    ASSERT_EQ(window_create(), WINDOW_OK);
    sim_set_pitch(640);
    EXPECT_EQ(v_init(), 0u);
}

// The present puts the picture's 640 x 600 into the middle 640 columns of
// the screen memory and touches nothing else, at every code level this
// processor runs and at pitches that put the rows on cache lines and off
// them, down to odd addresses.
TEST_F(display_test, the_present_copies_the_picture_alone_at_every_level) {
    bytes picture(V_SCREEN_SIZE);
    v_screen_attach(picture.data());
    for (uint32_t i = 4; i < V_SCREEN_SIZE; ++i) picture[i] = static_cast<uint8_t>(i * 7 + i / 640);
    for (uint8_t l = 0; l <= cpu_best(); ++l) {
        ASSERT_EQ(blit_set_level(static_cast<cpu_level>(l)), l);
        for (const int32_t pitch : {800, 803, 1024, 1040}) {
            SCOPED_TRACE(std::string(cpu_level_name(static_cast<cpu_level>(l))) + ", pitch " +
                         std::to_string(pitch));
            constexpr uint8_t UNTOUCHED = 0xA5;
            bytes memory(static_cast<size_t>(pitch) * 600 + 64, UNTOUCHED);
            screen_ptr = memory.data() + 64 - reinterpret_cast<uintptr_t>(memory.data()) % 64;
            screen_pitch = pitch;
            v_present();
            const size_t start = static_cast<size_t>(screen_ptr - memory.data());
            for (size_t i = 0; i < memory.size(); ++i) {
                const int64_t at = static_cast<int64_t>(i) - static_cast<int64_t>(start);
                const int64_t row = at >= 0 ? at / pitch : -1, x = at >= 0 ? at % pitch : -1;
                const bool shown = row >= 0 && row < 600 && x >= 80 && x < 720;
                const uint8_t want = shown ? picture[4 + row * 640 + (x - 80)] : UNTOUCHED;
                ASSERT_EQ(memory[i], want) << "byte " << i << " (row " << row << ", column " << x << ")";
            }
        }
    }
    screen_ptr = nullptr;
    screen_pitch = 0;
}

}  // namespace
