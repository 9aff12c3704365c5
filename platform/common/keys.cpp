// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/common/keys.h"

namespace {

// A shortcut, not a character. AltGr is Ctrl with Alt on Windows, and
// types the layout's characters: it makes no shortcut of them.
bool shortcut(uint8_t mods) {
    if (mods & KEY_ALT_GR) return (mods & KEY_META) != 0;
    return (mods & (KEY_ALT | KEY_META)) != 0;
}

}  // namespace

uint32_t key_control_code(key_name key, uint32_t character, uint8_t mods) {
    if (shortcut(mods)) return 0;
    const bool ctrl = (mods & KEY_CTRL) && !(mods & KEY_ALT_GR);
    switch (key) {
    case KEY_ESCAPE: return 27;
    case KEY_ENTER: return ctrl ? 10 : 13;
    case KEY_BACKSPACE: return ctrl ? 127 : 8;
    case KEY_TAB: return ctrl ? 0 : 9;
    case KEY_CHARACTER:
        if (!ctrl) return 0;  // its text is the character
        if (character >= 'a' && character <= 'z') return character - 'a' + 1;
        if (character >= 'A' && character <= 'Z') return character - 'A' + 1;
        switch (character) {
        case '[': return 27;
        case '\\': return 28;
        case ']': return 29;
        default: return 0;
        }
    case KEY_OTHER: return 0;
    }
    return 0;
}

bool key_text_typed(uint8_t mods) {
    if (shortcut(mods)) return false;
    return !(mods & KEY_CTRL) || (mods & KEY_ALT_GR);
}
