// SPDX-License-Identifier: GPL-2.0-or-later
// What the player's keys type: once in platform/common/keys.h for every
// back-end, as the keyboard the game was made for types it; and the same
// rules reaching the game from an input script's key presses.

#include "platform/common/keys.h"

#include <fstream>
#include <sstream>

#include "app/app.h"
#include "platform/common/recorder.h"
#include "platform/sim/script.h"
#include "tests/support/harness.h"

namespace {

struct key_row {
    const char* what;
    key_name key;
    uint32_t character;
    uint8_t mods;
    uint32_t control;  // the code the press types, 0: none
    bool text;         // text typed with these modifiers is typed
};

constexpr uint8_t CTRL_ALT = KEY_CTRL | KEY_ALT;
constexpr uint8_t WINDOWS_ALT_GR = KEY_CTRL | KEY_ALT_GR;  // AltGr as Windows has it

TEST(keys_test, each_press_types_what_the_windows_keyboard_types) {
    const key_row rows[] = {
        {"a", KEY_CHARACTER, 'a', 0, 0, true},
        {"Escape", KEY_ESCAPE, 0, 0, 27, true},
        {"Enter", KEY_ENTER, 0, 0, 13, true},
        {"Backspace", KEY_BACKSPACE, 0, 0, 8, true},
        {"Tab", KEY_TAB, 0, 0, 9, true},
        {"Ctrl+A", KEY_CHARACTER, 'a', KEY_CTRL, 1, false},
        {"Ctrl+Shift+Z", KEY_CHARACTER, 'Z', KEY_CTRL, 26, false},
        {"Ctrl+[", KEY_CHARACTER, '[', KEY_CTRL, 27, false},
        {"Ctrl+\\", KEY_CHARACTER, '\\', KEY_CTRL, 28, false},
        {"Ctrl+]", KEY_CHARACTER, ']', KEY_CTRL, 29, false},
        {"Ctrl+Enter", KEY_ENTER, 0, KEY_CTRL, 10, false},
        {"Ctrl+Backspace", KEY_BACKSPACE, 0, KEY_CTRL, 127, false},
        {"Ctrl+Escape", KEY_ESCAPE, 0, KEY_CTRL, 27, false},
        {"Ctrl+Tab", KEY_TAB, 0, KEY_CTRL, 0, false},
        {"Ctrl+1", KEY_CHARACTER, '1', KEY_CTRL, 0, false},
        {"Ctrl+-", KEY_CHARACTER, '-', KEY_CTRL, 0, false},
        // The left Alt key and the system's key make shortcuts.
        {"Alt+x", KEY_CHARACTER, 'x', KEY_ALT, 0, false},
        {"Alt+Escape", KEY_ESCAPE, 0, KEY_ALT, 0, false},
        {"Ctrl+Alt+x", KEY_CHARACTER, 'x', CTRL_ALT, 0, false},
        {"Ctrl+Alt+[", KEY_CHARACTER, '[', CTRL_ALT, 0, false},
        {"Meta+a", KEY_CHARACTER, 'a', KEY_META, 0, false},
        {"Meta+Enter", KEY_ENTER, 0, KEY_META, 0, false},
        // AltGr types the layout's characters, Ctrl included where AltGr
        // is Ctrl with Alt.
        {"AltGr+q", KEY_CHARACTER, 'q', KEY_ALT_GR, 0, true},
        {"Windows' AltGr+q", KEY_CHARACTER, 'q', WINDOWS_ALT_GR, 0, true},
        {"Windows' AltGr+[", KEY_CHARACTER, '[', WINDOWS_ALT_GR, 0, true},
        {"AltGr+Enter", KEY_ENTER, 0, WINDOWS_ALT_GR, 13, true},
        {"Shift", KEY_OTHER, 0, 0, 0, true},
        {"Ctrl", KEY_OTHER, 0, KEY_CTRL, 0, false},
    };
    for (const key_row& r : rows) {
        EXPECT_EQ(key_control_code(r.key, r.character, r.mods), r.control) << r.what;
        EXPECT_EQ(key_text_typed(r.mods), r.text) << r.what;
    }
}

class key_script_test : public game_test {};

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The script's key presses reach the game as a keyboard's would: a key
// that types ends the game in its pass, with the character it typed
// recorded; one that types nothing leaves it playing.
TEST_F(key_script_test, a_scripted_key_ends_the_game_when_it_types) {
    struct row {
        const char* line;
        const char* recorded;  // null: the game plays on to the limit
    };
    const row rows[] = {
        {"3 key ctrl+[", "3 char 27"},     {"3 key ctrl+\\", "3 char 28"},
        {"3 key ctrl+]", "3 char 29"},     {"3 key ctrl+enter", "3 char 10"},
        {"3 key ctrl+backspace", "3 char 127"}, {"3 key ctrl+q", "3 char 17"},
        {"3 key q", "3 char 113"},         {"3 key escape", "3 char 27"},
        {"3 key alt+q", nullptr},          {"3 key ctrl+1", nullptr},
        {"3 key meta+enter", nullptr},     {"3 key altgr+q", "3 char 113"},
        // The key's name is taken whole, a '#' too; a comment may follow.
        {"3 key # # the hash key", "3 char 35"}, {"3 key ctrl+# #", nullptr},
    };
    for (const row& r : rows) {
        tav_reset();
        sim_reset();
        install(minimal_game());
        script s;
        std::string error;
        ASSERT_TRUE(parse_script(std::string(r.line) + "\n", &s, &error)) << r.line << error;
        for (const script_event& e : s.events) script_post(e);
        ASSERT_TRUE(recorder_open("rec.txt"));
        sim_set_frame_limit(6);
        EXPECT_EQ(sim_run(), 0) << r.line;
        ASSERT_TRUE(recorder_flush());
        const std::string text = file_text("rec.txt");
        if (r.recorded) {
            EXPECT_EQ(sim_passes(), 3u) << r.line;
            EXPECT_NE(text.find(std::string("\n") + r.recorded + "\n"), std::string::npos)
                << r.line << "\n" << text;
        } else {
            EXPECT_EQ(sim_passes(), 6u) << r.line;
            EXPECT_EQ(text.find(" char "), std::string::npos) << r.line << "\n" << text;
        }
    }
}

TEST(key_script_parse_test, a_key_needs_a_name_after_its_modifiers) {
    for (const char* line : {"1 key", "1 key ctrl+", "1 key f5", "1 key shift+a", "1 key ab"}) {
        script s;
        std::string error;
        EXPECT_FALSE(parse_script(std::string(line) + "\n", &s, &error)) << line;
        EXPECT_EQ(error.rfind("line 1: key needs", 0), 0u) << line << ": " << error;
    }
}

}  // namespace
