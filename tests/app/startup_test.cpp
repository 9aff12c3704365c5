// SPDX-License-Identifier: GPL-2.0-or-later
// Start-up on the simulated platform: the order of the steps, and every way
// in which a step can fail, with the boxes the user sees and the exit code:
// 1 for a start-up that ended after its failure, 0 for a game that ran.

#include <cstdio>

#include "app/app.h"
#include "app/clock.h"
#include "app/window.h"
#include "res/rhf.h"
#include "tests/support/harness.h"
#include "video/display.h"

namespace {

// Drives whole runs of the program on the simulated platform, with failures arranged beforehand,
// and judges them afterwards from what the platform recorded: boxes, passes, calls, palette and
// cursor. A table covers start-up steps that fail outright; the other tests look at silent play,
// lock retries, the state after a good start and the order of the steps. Failures and frame limits
// have to be set before sim_run, which returns only when the run is over.
class startup_test : public game_test {};

// One failing step: arrange sets up the failure, boxes lists the expected boxes in order as
// "title: text", and reaches_loop tells whether the game still runs.
struct failure_row {
    const char* what;
    void (*arrange)();
    std::vector<std::string> boxes;
    bool reaches_loop;
};

TEST_F(startup_test, each_failing_step_shows_its_box_and_ends_with_1) {
    const std::string warn = "TAV error: ";
    const std::vector<failure_row> rows = {
        {"class", [] { sim_fail(sim_op::register_class, PLAT_FAIL); }, {}, false},
        {"window", [] { sim_fail(sim_op::create_window, PLAT_FAIL); },
         {warn + "! cannot create the window"}, false},
        {"display object", [] { sim_fail(sim_op::dd_create, DDERR_GENERIC); },
         {warn + "v_init failed"}, false},
        {"cooperative level",
         [] { sim_fail(sim_op::dd_set_cooperative_level, DDERR_GENERIC); },
         {warn + "v_init failed"}, false},
        {"display mode",
         [] { sim_fail(sim_op::dd_set_display_mode, DDERR_UNSUPPORTEDMODE); },
         {warn + "v_init failed"}, false},
        {"primary surface", [] { sim_fail(sim_op::dd_create_surface, DDERR_GENERIC); },
         {warn + "v_init failed"}, false},
        {"back buffer",
         [] { sim_fail(sim_op::dd_get_attached_surface, DDERR_GENERIC); },
         {warn + "v_init failed"}, false},
        {"lock for ever", [] { sim_fail(sim_op::dd_lock, DDERR_GENERIC); },
         {warn + "v_init failed"}, false},
        {"unlock", [] { sim_fail(sim_op::dd_unlock, DDERR_GENERIC); },
         {warn + "v_init failed"}, false},
        {"v_screen", [] { sim_fail_alloc(V_SCREEN_SIZE); },
         {warn + "v_screen allocation failed"}, false},
        {"palette object", [] { sim_fail(sim_op::dd_create_palette, DDERR_GENERIC); },
         {}, true},
        {"palette", [] { sim_fail(sim_op::dd_set_palette, DDERR_GENERIC); }, {}, true},
        {"sound device", [] { sim_fail(sim_op::ds_create, DSERR_NODRIVER); },
         {"status window: DS_ERROR: NODRIVER",
          "status window: Cannot initialize Direct Sound!"},
         true},
        {"sound level",
         [] { sim_fail(sim_op::ds_set_cooperative_level, DSERR_ALLOCATED); },
         {"status window: DS_ERROR: ALLOCATED",
          "status window: Cannot initialize Direct Sound!"},
         true},
        {"sound buffer", [] { sim_fail(sim_op::ds_create_buffer, PLAT_FAIL); },
         {"status window: DS_ERROR: UNKNOWN",
          "status window: Cannot initialize Direct Sound!"},
         true},
        {"sound caps", [] { sim_fail(sim_op::ds_get_caps, PLAT_FAIL); },
         {warn + "Getcaps faible", "status window: Cannot initialize Direct Sound!"},
         true},
        {"clock", [] { sim_fail(sim_op::time_set_event, PLAT_FAIL); },
         {warn + "! cannot start the frame clock"}, false},
    };
    for (const failure_row& r : rows) {
        tav_reset();
        sim_reset();
        install(minimal_game());
        r.arrange();
        sim_set_frame_limit(3);
        EXPECT_EQ(sim_run(), r.reaches_loop ? 0 : 1) << r.what;
        EXPECT_EQ(box_lines(), r.boxes) << r.what;
        EXPECT_EQ(sim_passes(), r.reaches_loop ? 3u : 0u) << r.what;
    }
}

TEST_F(startup_test, sound_failure_leaves_the_game_silent) {
    install(minimal_game());
    sim_fail(sim_op::ds_create, DSERR_NODRIVER);
    sim_set_frame_limit(5);
    EXPECT_EQ(sim_run(), 0);
    EXPECT_EQ(sound_off, 1);
    // Five frames pass without one position query, so the ticks leave the absent device alone.
    EXPECT_EQ(sim_call_count(sim_op::ds_get_position), 0u);
}

TEST_F(startup_test, box_owners_and_icons) {
    sim_set_frame_limit(1);
    EXPECT_EQ(sim_run(), 1);  // no archive
    ASSERT_EQ(sim_boxes().size(), 1u);
    EXPECT_EQ(sim_boxes()[0].owner, main_window);
    EXPECT_EQ(sim_boxes()[0].style, MB_OK | MB_ICONWARNING);
    EXPECT_TRUE(sim_boxes()[0].warning_sign);
    EXPECT_EQ(box_lines()[0], "TAV error: ! resource file is missing or corrupted");

    // The status box is a title, a text and OK: the back-end shows no icon.
    status_box("x");
    EXPECT_EQ(sim_boxes()[1].style, MB_OK);
    EXPECT_FALSE(sim_boxes()[1].warning_sign);
    EXPECT_EQ(sim_boxes()[1].title, "status window");
}

TEST_F(startup_test, a_lock_that_fails_a_few_times_is_retried) {
    install(minimal_game());
    // The third argument limits the failure to the first three locks, so the fourth succeeds.
    sim_fail(sim_op::dd_lock, DDERR_SURFACELOST, 3);
    sim_set_frame_limit(1);
    EXPECT_EQ(sim_run(), 0);
    EXPECT_TRUE(sim_boxes().empty());
    // A lost surface is restored before each new try.
    std::vector<sim_op> locks;
    for (sim_op op : sim_calls()) {
        if (op == sim_op::dd_lock || op == sim_op::dd_restore) locks.push_back(op);
    }
    // Three failed locks, each followed by a restore, then the one that works. The list spans the
    // whole run, so a further lock during the shown frame would break the match too.
    const std::vector<sim_op> expected = {sim_op::dd_lock, sim_op::dd_restore,
                                          sim_op::dd_lock, sim_op::dd_restore,
                                          sim_op::dd_lock, sim_op::dd_restore,
                                          sim_op::dd_lock};
    EXPECT_EQ(locks, expected);
}

TEST_F(startup_test, other_lock_failures_are_retried_without_restore) {
    install(minimal_game());
    sim_fail(sim_op::dd_lock, DDERR_GENERIC, 2);
    sim_set_frame_limit(1);
    EXPECT_EQ(sim_run(), 0);
    EXPECT_TRUE(sim_boxes().empty());
    // Two failures and the success make three locks.
    EXPECT_EQ(sim_call_count(sim_op::dd_lock), 3u);
    EXPECT_EQ(sim_call_count(sim_op::dd_restore), 0u);
}

TEST_F(startup_test, display_palette_and_window_after_start) {
    install(minimal_game());
    sim_set_frame_limit(2);
    EXPECT_EQ(sim_run(), 0);
    EXPECT_TRUE(sim_window_shown());
    // 6-bit components shifted left by 2 in 8 bits.
    const uint8_t* p = sim_palette();
    // Entry 63 starts at byte 4 * 63, with four bytes to an entry; a full 6-bit component gives 63
    // << 2 = 252, not 255.
    EXPECT_EQ(p[4 * 63 + 0], 252);
    EXPECT_EQ(p[4 * 63 + 1], (15 << 2));
    EXPECT_EQ(p[4 * 63 + 2], 0);
    EXPECT_EQ(p[4 * 63 + 3], 0);
    ASSERT_NE(v_screen, nullptr);
    // The buffer opens with width and height as 16-bit values, low byte first: 640 is stored as
    // 128, 2 because 128 + 2 * 256 = 640.
    EXPECT_EQ(v_screen[0] | (v_screen[1] << 8), 640);
    EXPECT_EQ(v_screen[2] | (v_screen[3] << 8), 600);
}

// The display comes before the sound device, and the clock starts only
// once the sound is playing; the cursor is hidden for the whole run.
TEST_F(startup_test, steps_come_in_their_order) {
    install(minimal_game());
    sim_set_frame_limit(2);
    bool cursor_hidden_in_loop = true;
    // Accumulated with &=, so a single frame with a visible cursor leaves the flag false for good.
    sim_on_frame([&](uint32_t) { cursor_hidden_in_loop &= !sim_cursor_visible(); });
    ASSERT_EQ(sim_run(), 0);
    EXPECT_TRUE(cursor_hidden_in_loop);
    std::vector<sim_op> order;
    // Only these six kinds of call are kept, so others may come between them; a repeated one would
    // still show up as an extra entry.
    for (sim_op op : sim_calls()) {
        if (op == sim_op::create_window || op == sim_op::dd_create ||
            op == sim_op::dd_set_palette || op == sim_op::ds_create ||
            op == sim_op::ds_play || op == sim_op::time_set_event) {
            order.push_back(op);
        }
    }
    const std::vector<sim_op> expected = {
        sim_op::create_window, sim_op::dd_create, sim_op::dd_set_palette,
        sim_op::ds_create, sim_op::ds_play, sim_op::time_set_event};
    EXPECT_EQ(order, expected);
}

}  // namespace
