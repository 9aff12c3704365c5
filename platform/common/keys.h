// SPDX-License-Identifier: GPL-2.0-or-later
// Which characters the player's keys type, as the keyboard of the system
// the game was made for (Windows) types them, from what every back-end can
// tell of a key: which key went down, the modifiers held, and the text it
// typed. The back-ends report those (backend.h); platform/common/window.cpp
// turns them into the game's character messages here, once.
//
// A key types a character when it types text (letters, digits, any mark
// of the layout; AltGr's too) or one of the control codes: Escape 27,
// Enter 13, Backspace 8, Tab 9, and with Ctrl: a letter 1 to 26, [ 27,
// \ 28, ] 29, Enter 10, Backspace 127. With the left Alt key or the
// system's own key (Windows, Command) held a key makes a shortcut instead
// and types nothing; so does Ctrl with any other key.
#pragma once

#include <cstdint>

// The keys that are not named by the character on their cap.
enum key_name : uint8_t {
    KEY_OTHER,      // types nothing of its own: Shift, the arrows, F1...
    KEY_CHARACTER,  // named by the character on its cap: 'a', '[', '1'
    KEY_ESCAPE,
    KEY_ENTER,      // either Enter key
    KEY_BACKSPACE,
    KEY_TAB,
};

// The modifiers held when the key went down.
constexpr uint8_t KEY_CTRL = 1;
constexpr uint8_t KEY_ALT = 2;     // the left Alt key
constexpr uint8_t KEY_ALT_GR = 4;  // AltGr: the right Alt, or Ctrl with Alt where AltGr is that
constexpr uint8_t KEY_META = 8;    // the system's key: Windows, Command

// The control code that the key `key` (named by `character` for
// KEY_CHARACTER, in either case) types with `mods` held; 0 when it types
// none. Its text, if any, comes through key_text_typed.
uint32_t key_control_code(key_name key, uint32_t character, uint8_t mods);
// True when text typed with `mods` held (the modifiers of its key's press)
// is typed as characters.
bool key_text_typed(uint8_t mods);
