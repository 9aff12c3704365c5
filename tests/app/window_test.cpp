// SPDX-License-Identifier: GPL-2.0-or-later
// The window procedure and the input state it keeps.

#include "app/window.h"

#include "core/core.h"
#include "core/state.h"
#include "platform/common/queue.h"
#include "tests/support/harness.h"

namespace {

// Feeds messages straight to window_proc and checks the input globals, the quit message it posts
// and what it passes to the default procedure. The last test leaves window_proc out and works on
// the queue alone. All of them share global state, so the table clears it before each row, while
// the other tests count on starting with zeroed input and an empty queue.
class window_test : public game_test {};

TEST_F(window_test, message_table) {
    struct row {
        uint32_t message;
        uint32_t lparam;
        uint8_t buttons_before;
        uint8_t buttons_after;
        uint8_t keys_after;
        uint32_t x_after, y_after;
        bool posts_quit;
    };
    // The right-button rows start with buttons at 1 to show that the left button's bit survives.
    // The move row shows that x is unsigned: low word 0xFFFF gives 65535, not -1.
    const row rows[] = {
        {WM_CHAR, 0, 0, 0, 1, 0, 0, false},
        {WM_MOUSEMOVE, (480u << 16) | 0xFFFFu, 0, 0, 0, 0xFFFF, 480, false},
        {WM_LBUTTONDOWN, 0, 0, 1, 0, 0, 0, false},
        {WM_LBUTTONUP, 0, 1, 0, 0, 0, 0, false},
        {WM_RBUTTONDOWN, 0, 1, 1, 0, 0, 0, false},
        {WM_RBUTTONUP, 0, 1, 1, 0, 0, 0, false},
        {WM_DESTROY, 0, 0, 0, 0, 0, 0, true},
    };
    for (const row& r : rows) {
        core_reset();
        queue_clear();
        mouse_buttons = r.buttons_before;
        EXPECT_EQ(window_proc(1, r.message, 0, r.lparam), 0) << r.message;
        EXPECT_TRUE(sim_default_calls().empty()) << r.message << " is handled here";
        EXPECT_EQ(mouse_buttons, r.buttons_after) << r.message;
        EXPECT_EQ(key_typed, r.keys_after) << r.message;
        EXPECT_EQ(mouse_x, r.x_after) << r.message;
        EXPECT_EQ(mouse_y, r.y_after) << r.message;
        plat_msg m{};
        const bool posted = queue_take(&m);
        EXPECT_EQ(posted, r.posts_quit) << r.message;
        if (posted) {
            EXPECT_EQ(m.message, WM_QUIT);
        }
    }
}

TEST_F(window_test, unknown_messages_go_to_the_default_procedure) {
    for (uint32_t message : {WM_KEYDOWN, WM_CLOSE, 0x0F00u}) {
        EXPECT_EQ(window_proc(7, message, 'A', 0x00120034), SIM_DEFAULT_RESULT) << message;
    }
    // Stops the test here on a wrong count, since the next line indexes the list.
    ASSERT_EQ(sim_default_calls().size(), 3u);
    const plat_msg& m = sim_default_calls()[1];
    EXPECT_EQ(m.window, 7u);
    EXPECT_EQ(m.message, WM_CLOSE);
    EXPECT_EQ(m.wparam, uint32_t{'A'});
    EXPECT_EQ(m.lparam, 0x00120034u);
    EXPECT_EQ(key_typed, 0);
    EXPECT_EQ(mouse_buttons, 0);
    // Read as a position, lparam 0x00120034 would have given x = 52.
    EXPECT_EQ(mouse_x, 0u);
}

TEST_F(window_test, mouse_moves_are_coalesced_into_one_pending_message) {
    queue_post(sim_message(WM_LBUTTONDOWN));
    queue_post(sim_mouse_move(1, 2));
    queue_post(sim_message(WM_CHAR, 'a'));
    queue_post(sim_mouse_move(30, 40));
    // Four posts leave three messages: the second move merges into the first.
    ASSERT_EQ(queue_length(), 3u);
    plat_msg m{};
    ASSERT_TRUE(queue_take(&m));
    EXPECT_EQ(m.message, WM_LBUTTONDOWN);
    ASSERT_TRUE(queue_take(&m));
    EXPECT_EQ(m.message, WM_MOUSEMOVE);
    // The merged move keeps the first one's place, ahead of WM_CHAR, but carries the newest
    // position, (30, 40).
    EXPECT_EQ(m.lparam, (40u << 16) | 30u);
    ASSERT_TRUE(queue_take(&m));
    EXPECT_EQ(m.message, WM_CHAR);
}

// The waiting move is found where it stands however the queue has moved
// on: after takes ahead of it, and anew once it has been taken.
TEST_F(window_test, a_move_merges_into_the_one_waiting_after_takes_and_anew_after_it) {
    for (uint32_t i = 0; i < 5; ++i) queue_post(sim_message(WM_CHAR, 'a' + i));
    queue_post(sim_mouse_move(1, 1));
    queue_post(sim_message(WM_LBUTTONDOWN));
    plat_msg m{};
    for (uint32_t i = 0; i < 3; ++i) ASSERT_TRUE(queue_take(&m));
    queue_post(sim_mouse_move(2, 2));  // still behind 'd' and 'e'
    queue_post(sim_message(WM_LBUTTONUP));
    ASSERT_EQ(queue_length(), 5u);
    const uint32_t order[] = {WM_CHAR, WM_CHAR, WM_MOUSEMOVE, WM_LBUTTONDOWN};
    for (const uint32_t message : order) {
        ASSERT_TRUE(queue_take(&m));
        EXPECT_EQ(m.message, message);
        if (message == WM_MOUSEMOVE) {
            EXPECT_EQ(m.lparam, (2u << 16) | 2u);
        }
    }
    // Taken: the next move waits at the end, and merges there.
    queue_post(sim_mouse_move(3, 3));
    queue_post(sim_mouse_move(4, 4));
    ASSERT_EQ(queue_length(), 2u);
    ASSERT_TRUE(queue_take(&m));
    EXPECT_EQ(m.message, WM_LBUTTONUP);
    ASSERT_TRUE(queue_take(&m));
    EXPECT_EQ(m.lparam, (4u << 16) | 4u);
    EXPECT_FALSE(queue_take(&m));
}

// A request to end comes out as the quit message at the next take, ahead
// of what waits; the queue's reset forgets it.
TEST_F(window_test, a_request_to_end_is_the_next_message_taken) {
    queue_post(sim_message(WM_LBUTTONDOWN));
    queue_quit_soon();
    plat_msg m{};
    ASSERT_TRUE(queue_take(&m));
    EXPECT_EQ(m.message, WM_QUIT);
    ASSERT_TRUE(queue_take(&m));
    EXPECT_EQ(m.message, WM_LBUTTONDOWN);
    queue_quit_soon();
    queue_clear();
    EXPECT_FALSE(queue_take(&m));
}

}  // namespace
