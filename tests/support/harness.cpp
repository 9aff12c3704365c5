// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/harness.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "app/app.h"
#include "tests/support/level_fixture.h"
#include "tests/support/vrk_builder.h"

std::vector<archive_item> minimal_game() {
    return {{"PALETTE.PAL", test_palette()},
            {"LEVEL.YAT", minimal_level()},
            {"T0.HPX", solid_image(128, 128, 3)}};
}

void game_test::SetUp() {
    previous = std::filesystem::current_path().string();
    std::string tmpl = (std::filesystem::temp_directory_path() / "tav-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so tmpl holds the real name only after this call.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    folder = tmpl;
    std::filesystem::current_path(folder);
    tav_reset();
    sim_reset();
}

void game_test::TearDown() {
    tav_reset();
    sim_reset();
    std::filesystem::current_path(previous);
    // With an error code, a failed removal does not throw out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

void game_test::install(const std::vector<archive_item>& items,
                        const archive_layout& layout) {
    write_file("nur.rhf", build_archive(items, layout));
    // A module the test wrote beforehand is kept.
    if (!std::filesystem::exists("output.vrk")) write_file("output.vrk", silent_module());
}

std::vector<std::string> box_lines() {
    std::vector<std::string> out;
    for (const sim_box& b : sim_boxes()) out.push_back(b.title + ": " + b.text);
    return out;
}
