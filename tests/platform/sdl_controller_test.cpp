// SPDX-License-Identifier: GPL-2.0-or-later
// The real SDL game played with a game controller: SDL's virtual joystick
// in the game's own process (the test build's tav-virtual-pad, driven from
// a script file that the test writes as it goes), on a virtual X display
// with no window manager. The stick steers at its speed and stops at rest,
// the south button fires, a controller unplugged and plugged again steers
// on, the mouse goes on from where the controller left the ship, Start
// ends the game with 0, and the recording replays headless with every
// check.

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/sim/script.h"
#include "tests/support/display_fixture.h"
#include "tests/support/fitted_picture.h"
#include "tests/support/harness.h"
#include "tests/support/process.h"
#include "tests/support/xvfb.h"

namespace {

#if defined(TAV_SDL_GAME) && defined(TAV_VIRTUAL_PAD_GAME)

// SDL's numbers for the standard layout.
constexpr int AXIS_LEFTX = 0;
constexpr int BUTTON_A = 0, BUTTON_START = 6;

struct corner {
    int32_t x = -1, y = -1;
};

// The top-left pixel of `colour` on the screen.
corner find(const x_screen& s, uint32_t colour) {
    corner c;
    for (int32_t y = 0; y < s.height && c.x < 0; ++y) {
        for (int32_t x = 0; x < s.width; ++x) {
            if (s.at(x, y) == colour) {
                c = corner{x, y};
                break;
            }
        }
    }
    // The leftmost of the rows, for the corner.
    for (int32_t y = 0; y < s.height; ++y) {
        for (int32_t x = 0; x < c.x; ++x) {
            if (s.at(x, y) == colour) c.x = x;
        }
    }
    return c;
}

class sdl_controller_test : public display_test {
protected:
    void SetUp() override {
        display_test::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        std::vector<archive_item> items = minimal_game();
        items.push_back({"FLY1.HPX", solid_image(48, 48, 7)});
        items.push_back({"SHOT1.HPX", solid_image(3, 12, 9)});
        install(items);
        pad_script = folder + "/pad.txt";
        log = folder + "/pad.log";
        std::ofstream(pad_script).flush();
    }
    game_process start_game(const std::vector<std::string>& args = {}) {
        return game_start(display, folder + "/game.log",
                          {"TAV_VIRTUAL_PAD=" + pad_script, "TAV_VIRTUAL_PAD_LOG=" + log}, args,
                          TAV_VIRTUAL_PAD_GAME);
    }
    // Appends a command to the controller's script and waits until the
    // game has carried it out (unless told not to: the game is not there
    // yet).
    void pad(const std::string& command, bool wait = true) {
        {
            std::ofstream out(pad_script, std::ios::app);
            out << command << "\n";
        }
        ++sent;
        if (!wait) return;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < until) {
            std::ifstream in(log);
            std::string line;
            int done = 0;
            while (std::getline(in, line)) ++done;
            if (done >= sent) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ADD_FAILURE() << "the game did not carry out \"" << command << "\"\n" << game_output(game);
    }
    corner ship() const {
        x_screen s;
        return xvfb_screen(display, &s) ? find(s, FITTED_SHIP) : corner{};
    }
    // Waits up to 15 s until `pred` holds for the ship's corner.
    template <class F>
    corner wait_ship(F pred) const {
        corner c;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < until) {
            c = ship();
            if (c.x >= 0 && pred(c)) return c;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        return c;
    }
    bool shot_seen() const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < until) {
            x_screen s;
            if (xvfb_screen(display, &s) && find(s, FITTED_SHOT).x >= 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    std::string pad_script, log;
    int sent = 0;
};

TEST_F(sdl_controller_test, a_controller_steers_fires_survives_a_replug_ends_and_replays) {
    const std::string recording = folder + "/played.txt";
    game = start_game({"--record", "played.txt"});
    // The window covers the 1280 x 1024 display, the picture at 1.6 times
    // its size.
    ASSERT_EQ(wait_for_window(0, 0, 1280, 1024), "") << game_output(game);
    // Controllers speak to the window that has the keyboard.
    const std::string id = xdotool("search --name '^TAV$'").output;
    xdotool("windowfocus --sync " + id.substr(0, id.find('\n')) + " mousemove 400 500");
    const corner start =
        wait_ship([&](corner c) { return std::abs(c.x - 400) <= 1 && std::abs(c.y - 499) <= 1; });
    ASSERT_LE(std::abs(start.x - 400), 1) << start.y << "\n" << game_output(game);

    pad("plug");
    // Half way beyond the dead zone: a quarter of the speed, and the ship
    // stays clear of the edge, where its shots would leave the playfield.
    pad("axis " + std::to_string(AXIS_LEFTX) + " 20384");
    const corner pushed = wait_ship([&](corner c) { return c.x > start.x + 300; });
    EXPECT_GT(pushed.x, start.x + 300) << "pushed right";
    EXPECT_EQ(pushed.y, start.y);
    pad("axis " + std::to_string(AXIS_LEFTX) + " 0");
    const corner rest = ship();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const corner later = ship();
    EXPECT_EQ(later.x, rest.x) << "at rest it stops";

    pad("button " + std::to_string(BUTTON_A) + " 1");
    EXPECT_TRUE(shot_seen()) << "the south button fires";
    pad("button " + std::to_string(BUTTON_A) + " 0");

    pad("unplug");
    pad("plug");
    pad("axis " + std::to_string(AXIS_LEFTX) + " -32768");
    const corner back = wait_ship([&](corner c) { return c.x < later.x - 300; });
    EXPECT_LT(back.x, later.x - 300) << "plugged again, it steers";
    // On to the playfield's left edge.
    wait_ship([&](corner c) { return c.x <= 128; });
    pad("axis " + std::to_string(AXIS_LEFTX) + " 0");
    const corner left_at = ship();

    // The mouse, touched, goes on from where the controller left the ship.
    xdotool("mousemove_relative 8 0");
    const corner nudged = wait_ship([&](corner c) { return c.x != left_at.x; });
    EXPECT_GE(nudged.x, left_at.x + 6) << "from " << left_at.x;
    EXPECT_LE(nudged.x, left_at.x + 10) << "from " << left_at.x;

    pad("button " + std::to_string(BUTTON_START) + " 1");
    ASSERT_TRUE(game_wait(&game, 15)) << game_output(game);
    EXPECT_EQ(game.exit_code, 0) << game_output(game);

    std::stringstream text;
    text << std::ifstream(recording).rdbuf();
    script played;
    std::string error;
    ASSERT_TRUE(parse_script(text.str(), &played, &error)) << error;
    ASSERT_FALSE(played.events.empty());
    EXPECT_EQ(played.events.back().msg.message, WM_CHAR) << "Start";
    EXPECT_EQ(played.events.back().msg.wparam, 27u);
    // Full tilt, pass by pass: 640 columns in 62.5 passes.
    uint32_t steps = 0, fast = 0;
    for (size_t i = 1; i < played.events.size(); ++i) {
        const script_event& a = played.events[i - 1];
        const script_event& b = played.events[i];
        if (a.msg.message != WM_MOUSEMOVE || b.msg.message != WM_MOUSEMOVE ||
            b.pass != a.pass + 1) {
            continue;
        }
        const int32_t dx = static_cast<int32_t>(b.msg.lparam & 0xFFFF) -
                           static_cast<int32_t>(a.msg.lparam & 0xFFFF);
        ++steps;
        fast += dx == 10 || dx == 11 || dx == -10 || dx == -11;
    }
    EXPECT_GT(fast, 25u) << "of " << steps << " steps";
    uint32_t downs = 0;
    for (const script_event& e : played.events) downs += e.msg.message == WM_LBUTTONDOWN;
    EXPECT_EQ(downs, 1u);

    const uint32_t frames = played.events.back().pass + 1;
    const process_result same = run_command(shell_quote(TAV_HEADLESS) + " --frames " +
                                            std::to_string(frames) + " --input " +
                                            shell_quote(recording));
    EXPECT_EQ(same.exit_code, 0) << same.output;
    EXPECT_EQ(same.output.find("desync"), std::string::npos) << same.output;
    // A checkpoint comes every 60 passes, and the play above takes about
    // three seconds in any build (its second of rest alone is one): the
    // replay met each of them.
    EXPECT_GE(played.checks.size(), 2u);
}

// A handheld PC: a 1280 x 800 screen and no keyboard. The picture fits it
// with its aspect kept, and the controller alone plays and ends the game.
TEST_F(sdl_controller_test, a_handheld_screen_shows_the_whole_picture_and_the_controller_ends_it) {
    xvfb_stop(&display);
    ASSERT_TRUE(xvfb_start(1280, 800, folder + "/fb-handheld", &display));
    install(minimal_game());  // no ship, so that the picture is the test's own
    pad("plug", false);  // there at start
    game = start_game();
    ASSERT_EQ(wait_for_picture(display, fit_rect{107, 0, 1066, 800}), "") << game_output(game);
    const std::string id = xdotool("search --name '^TAV$'").output;
    xdotool("windowfocus --sync " + id.substr(0, id.find('\n')));
    pad("axis " + std::to_string(AXIS_LEFTX) + " -32768");
    pad("button " + std::to_string(BUTTON_A) + " 1");
    pad("button " + std::to_string(BUTTON_START) + " 1");
    ASSERT_TRUE(game_wait(&game, 15)) << game_output(game);
    EXPECT_EQ(game.exit_code, 0) << game_output(game);
}

#endif

}  // namespace
