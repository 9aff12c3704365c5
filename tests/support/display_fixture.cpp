#include "tests/support/display_fixture.h"

void display_test::SetUp() {
    game_test::SetUp();
    if (!xvfb_available()) GTEST_SKIP() << "Xvfb or xdotool missing";
    ASSERT_TRUE(xvfb_start(1280, 1024, folder + "/fb", &display));
}

void display_test::TearDown() {
    game_kill(&game);
    xvfb_stop(&display);
    game_test::TearDown();
}

process_result display_test::xdotool(const std::string& args) const {
    return xvfb_run(display, "xdotool " + args);
}
