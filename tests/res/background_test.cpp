// SPDX-License-Identifier: GPL-2.0-or-later
// The background in the running game: layer 0 moving down 2 pixels a
// pass, layer 1 behind an overlay cell at 1 pixel a pass, and the wave
// records released every 64 passes, as the player would see them.

#include "res/level.h"
#include "res/scroll.h"
#include "tests/support/harness.h"
#include "tests/support/level_fixture.h"

namespace {

class background_test : public game_test {};

TEST_F(background_test, layers_scroll_and_waves_come_on_their_passes) {
    // Layer 0 is ground everywhere but in column 2, where a run-length tile
    // with a see-through middle shows layer 1 behind it.
    level_desc level;
    for (int k = 0; k < 6; ++k) {
        level.waves.push_back(wave_record(k % 3, wave_spawn{0, 0, 0}));
    }
    level.tiles = {{"GROUND", 1}, {"WINDOW", 1}, {"FAR", 0}};
    std::vector<map_cell> near(12 * 5, cell(0));
    for (int r = 0; r < 12; ++r) near[r * 5 + 2] = cell(1, true);
    level.layers = {{12, near}, plain_layer(12, 2)};
    install({{"PALETTE.PAL", test_palette()},
             {"LEVEL.YAT", build_level(level)},
             {"GROUND.HPX", encode_rle(stripes(100, 128))},
             {"WINDOW.HPX", encode_rle(stripes(100, 128, 32, 96))},
             {"FAR.HPX", encode_rle(stripes(10, 80))}});

    // Where the cursor stands after m row steps of a 12-row layer 0: the
    // cycle is 7 steps, the first 6 release records 0 to 5, the seventh
    // wraps and releases the empty record.
    std::vector<uint32_t> after_record = {2};
    for (int k = 0; k < 6; ++k) after_record.push_back(after_record.back() + 2 + 6 * (k % 3));
    auto cursor_after = [&](uint32_t steps) {
        const uint32_t m = steps % 7;
        return m == 0 ? 2u : after_record[m];
    };

    constexpr uint32_t passes = 7 * 64 + 80;
    int wrong = 0;
    sim_on_frame([&](uint32_t pass) {
        // This pass drew the background before its own scroll step.
        const uint32_t moved0 = 2 * (pass - 1);
        const uint32_t moved1 = pass - 1;
        const uint8_t* screen = sim_screen();
        for (int y = 0; y < 600 && wrong < 5; ++y) {
            const uint8_t* line = screen + y * sim_pitch() + 80;
            const int ty0 = ((y - 472 - static_cast<int>(moved0 % 128)) % 128 + 128) % 128;
            const int ty1 = ((y - 472 - static_cast<int>(moved1 % 128)) % 128 + 128) % 128;
            const uint8_t ground = static_cast<uint8_t>(100 + ty0);
            const uint8_t far = static_cast<uint8_t>(10 + ty1 % 80);
            for (int x : {200, 260, 287, 352, 500}) {
                if (line[x] != ground) {
                    ADD_FAILURE() << "pass " << pass << ": ground at (" << x << ", " << y
                                  << ") is " << int(line[x]) << ", not " << int(ground);
                    ++wrong;
                }
            }
            for (int x : {288, 320, 351}) {
                if (line[x] != far) {
                    ADD_FAILURE() << "pass " << pass << ": layer 1 at (" << x << ", " << y
                                  << ") is " << int(line[x]) << ", not " << int(far);
                    ++wrong;
                }
            }
        }
        const uint32_t steps = moved0 / 128;
        if (wave_cursor != cursor_after(steps) && wrong < 5) {
            ADD_FAILURE() << "pass " << pass << ": cursor " << wave_cursor << " after "
                          << steps << " row steps";
            ++wrong;
        }
        EXPECT_EQ(scroll_layers[0].row, steps % 7) << pass;
    });
    sim_set_frame_limit(passes);
    EXPECT_EQ(sim_run(), 0);
    EXPECT_EQ(box_lines(), std::vector<std::string>{});
    EXPECT_EQ(sim_passes(), passes);
}

}  // namespace
