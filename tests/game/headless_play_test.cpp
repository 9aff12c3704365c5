// SPDX-License-Identifier: GPL-2.0-or-later
// One game played by the level's waves and a scripted mouse, first in this
// process to follow what happens, then by tav-headless with the same
// script: its --shot frames must be the very frames in which things
// happened, pixel for pixel.
//
// The ship sits at (52, 500) and fires. Wave 0 sends an enemy down the
// shots' column; wave 2 a bunker. After the bunker's burst the mouse takes
// the ship up to (52, 200), where the bonus rises into it; the gun then
// fires two shots a volley. The button is let go, and wave 9 sends ten
// enemies at once onto the ship, which takes them all and explodes.

#include <png.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/state.h"
#include "res/scroll.h"
#include "tests/support/objects_fixture.h"
#include "tests/support/process.h"

namespace {

class headless_play_test : public game_test {};

constexpr uint32_t PASSES = 760;

std::vector<archive_item> waved_game() {
    std::vector<wave_record> waves(14);
    waves[0] = {{SPAWN_DART, 50, 86}};  // at (50, 0) in pass 65
    waves[2] = {{SPAWN_BUNKER, 0, 86}};
    waves[9] = wave_record(10, wave_spawn{SPAWN_DART, 50, 86});
    std::vector<archive_item> items = object_game();
    for (archive_item& it : items) {
        if (it.name == "LEVEL.YAT") it.data = minimal_level(20, waves);
    }
    return items;
}

const char script[] =
    "1 move 52 500\n"
    "2 down\n"
    "400 move 52 200\n"
    "560 up\n";

const game_object* find_type(uint8_t type) {
    for (uint16_t i = 0; i < object_count; ++i) {
        if (object_pool[i].type == type) return &object_pool[i];
    }
    return nullptr;
}

uint32_t count_if(bool (*is)(const game_object&)) {
    uint32_t n = 0;
    for (uint16_t i = 0; i < object_count; ++i) n += is(object_pool[i]);
    return n;
}

// The game's 640 x 600 picture as the screen shows it.
std::vector<uint8_t> picture() {
    std::vector<uint8_t> out(640 * 600);
    for (int32_t y = 0; y < 600; ++y) {
        for (int32_t x = 0; x < 640; ++x) out[y * 640 + x] = shown_pixel(x, y);
    }
    return out;
}

// The same part of a tav-headless shot, as palette indices found by colour.
bool read_shot(const std::string& path, const uint8_t* palette,
               std::vector<uint8_t>* out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
    if (image.width != 800 || image.height != 600) return false;
    std::map<uint32_t, uint8_t> index_of;
    for (int i = 255; i >= 0; --i) {
        const uint8_t* p = palette + 4 * i;
        index_of[(p[0] << 16) | (p[1] << 8) | p[2]] = static_cast<uint8_t>(i);
    }
    out->assign(640 * 600, 0);
    for (uint32_t y = 0; y < 600; ++y) {
        for (uint32_t x = 0; x < 640; ++x) {
            const uint8_t* p = &rgb[(y * 800 + 80 + x) * 3];
            (*out)[y * 640 + x] = index_of[(p[0] << 16) | (p[1] << 8) | p[2]];
        }
    }
    return true;
}

TEST_F(headless_play_test, scripted_game_shows_each_event_in_its_frame) {
    install(waved_game());
    write_file("input.txt", bytes(script, script + sizeof script - 1));

    // The events, in the pass in which each was first seen.
    std::map<std::string, uint32_t> seen;
    std::map<uint32_t, std::vector<uint8_t>> frames;
    std::vector<int16_t> bunker_hp;
    std::vector<uint16_t> pos_after_death;
    uint32_t ten_at = 0;
    auto mark = [&](const std::string& what, uint32_t pass) {
        if (seen.count(what)) return;
        seen[what] = pass;
        frames[pass] = picture();
    };
    sim_on_frame([&](uint32_t pass) {
        if (pass == 301 || pass == 302) frames[pass] = picture();
        const game_object* enemy = find_type(TYPE_DART);
        if (enemy && enemy->draw_mode == DRAW_ANIMATED && !seen.count("enemy explodes")) {
            mark("enemy flashes", pass);
        }
        if (seen.count("enemy flashes") && !enemy && !seen.count("bunker")) {
            mark("enemy explodes", pass);
        }
        if (const game_object* b = find_type(TYPE_BUNKER)) {
            mark("bunker", pass);
            if (bunker_hp.empty() || bunker_hp.back() != b->hp) bunker_hp.push_back(b->hp);
        } else if (seen.count("bunker")) {
            mark("bunker bursts", pass);
        }
        if (gun_level == 1) mark("bonus taken", pass);
        if (seen.count("bonus taken") && !seen.count("two shots")) {
            const game_object* ship = find_type(TYPE_SHIP);
            uint32_t fresh = 0;
            for (uint16_t i = 0; ship && i < object_count; ++i) {
                const game_object& o = object_pool[i];
                fresh += o.type == TYPE_SHOT && o.y >= ship->y - 30;
            }
            if (fresh == 2) mark("two shots", pass);
        }
        if (!ten_at && count_if([](const game_object& o) { return o.type == TYPE_DART; }) == 10) {
            ten_at = pass;
        }
        if (player_deaths) {
            mark("game over", pass);
            pos_after_death.push_back(scroll_layers[0].pos);
        }
    });
    for (const char* line = script; *line;) {
        uint32_t pass = 0, x = 0, y = 0;
        char what[8] = {};
        if (std::sscanf(line, "%u move %u %u", &pass, &x, &y) == 3) {
            sim_post_at(pass, sim_mouse_move(x, y));
        } else if (std::sscanf(line, "%u %7s", &pass, what) == 2) {
            sim_post_at(pass, sim_message(std::string(what) == "down" ? WM_LBUTTONDOWN
                                                                     : WM_LBUTTONUP));
        }
        line = std::strchr(line, '\n') + 1;
    }
    sim_set_frame_limit(PASSES);
    ASSERT_EQ(sim_run(), 0);

    // What happened, and in which order.
    for (const char* what : {"enemy flashes", "enemy explodes", "bunker", "bunker bursts",
                             "bonus taken", "two shots", "game over"}) {
        ASSERT_TRUE(seen.count(what)) << what;
    }
    EXPECT_EQ(seen["bunker"], 3u * 64 + 1);
    EXPECT_LT(seen["enemy flashes"], seen["enemy explodes"]);
    EXPECT_LT(seen["enemy explodes"], seen["bunker"]);
    EXPECT_EQ(bunker_hp, (std::vector<int16_t>{5, 4, 3, 2, 1}));
    EXPECT_LT(seen["bunker bursts"], 400u);
    EXPECT_GT(seen["bonus taken"], 400u);
    EXPECT_LT(seen["two shots"], 560u);
    EXPECT_EQ(ten_at, 10u * 64 + 1);
    EXPECT_GT(seen["game over"], ten_at);
    EXPECT_EQ(player_deaths, 1);
    EXPECT_EQ(gun_level, 0);  // nine hits survived at level 1
    // After the ship's end the background steps on every third frame.
    ASSERT_GE(pos_after_death.size(), 10u);
    uint32_t steps = 0;
    for (size_t i = 1; i < 10; ++i) steps += pos_after_death[i] != pos_after_death[i - 1];
    EXPECT_EQ(steps, 3u);

    // In this process, the frames show it: the flash's hurt image, the
    // explosion where the enemy was, the bonus's two shots, the overlay.
    const uint8_t* palette = sim_palette();
    const std::vector<uint8_t> game_over = frames[seen["game over"]];
    EXPECT_EQ(game_over[300 * 640 + 60], 0);  // even rows cleared
    EXPECT_NE(game_over[301 * 640 + 60], 0);

    // tav-headless plays the same game and shoots the same frames.
    std::string args = "--frames " + std::to_string(PASSES) + " --input input.txt";
    for (const auto& [pass, frame] : frames) {
        args += " --shot " + std::to_string(pass) + ":" + std::to_string(pass) + ".png";
    }
    const std::vector<uint8_t> saved_palette(palette, palette + 1024);
    const process_result r = run_command(shell_quote(TAV_HEADLESS) + " " + args);
    ASSERT_EQ(r.exit_code, 0) << r.output;
    for (const auto& [pass, frame] : frames) {
        std::vector<uint8_t> shot;
        ASSERT_TRUE(read_shot(std::to_string(pass) + ".png", saved_palette.data(), &shot))
            << pass;
        size_t differ = 0;
        for (size_t i = 0; i < shot.size(); ++i) differ += shot[i] != frame[i];
        EXPECT_EQ(differ, 0u) << "pass " << pass;
    }
    // And what they show: the logo still and then rising, the flash, the
    // burst's explosions.
    std::vector<uint8_t> shot;
    ASSERT_TRUE(read_shot("301.png", saved_palette.data(), &shot));
    EXPECT_EQ(shot[260 * 640 + 200], C_LOGO);
    ASSERT_TRUE(read_shot("302.png", saved_palette.data(), &shot));
    EXPECT_NE(shot[260 * 640 + 200], C_LOGO);
    EXPECT_EQ(shot[259 * 640 + 200], C_LOGO);
    auto shows = [](const std::vector<uint8_t>& f, uint8_t lo, uint8_t hi) {
        size_t n = 0;
        for (uint8_t p : f) n += p >= lo && p <= hi;
        return n;
    };
    ASSERT_TRUE(read_shot(std::to_string(seen["enemy flashes"]) + ".png",
                          saved_palette.data(), &shot));
    EXPECT_GT(shows(shot, C_ENMY21, C_ENMY21), 0u);
    EXPECT_EQ(shows(shot, C_ENMY2, C_ENMY2), 0u);
    ASSERT_TRUE(read_shot(std::to_string(seen["bunker bursts"]) + ".png",
                          saved_palette.data(), &shot));
    EXPECT_GT(shows(shot, C_XP01, C_XP08), 16u * 16);  // more than one explosion
    EXPECT_EQ(shows(shot, C_BUNKER, C_BUNKER), 0u);
}

}  // namespace
