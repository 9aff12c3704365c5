// SPDX-License-Identifier: GPL-2.0-or-later
// Names from files are shown without their control bytes, and never past
// the room they are given.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/core.h"

TEST(core_shown_name, control_bytes_are_shown_as_hex_and_the_result_fits) {
    struct row {
        const char* name;
        uint32_t room;
        const char* shown;
    };
    const row rows[] = {
        {"TILE.HPX", 64, "TILE.HPX"},
        {"A\x1b[2J", 64, "A\\x1B[2J"},
        {"\x7f\xff~ ", 64, "\\x7F\\xFF~ "},
        {"ABCDEF", 4, "ABC"},         // cut, still ended
        {"\x01" "ab", 5, "\\x01"},    // no room for the next byte
        {"ab\x01", 5, "ab"},          // an escape is never cut in half
        {"AB", 1, ""},
    };
    for (const row& r : rows) {
        char out[80];  // room for the marks past the largest room
        std::memset(out, '#', sizeof out);
        core_shown_name(r.name, out, r.room);
        EXPECT_EQ(std::string(out), r.shown) << r.name;
        EXPECT_EQ(out[r.room], '#') << "wrote past its room: " << r.name;
    }
}
