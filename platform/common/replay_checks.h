// SPDX-License-Identifier: GPL-2.0-or-later
// What every replay of a recording does, headless, in the game's window and
// in the web page alike: it tells, before it starts, when the recording
// came from another version or other data, and it holds the game's
// checkpoints against the recording's as their passes end.
//
// A recording names the data it was played with in one comment line,
// "# data nur.rhf HASH output.vrk HASH": a short hash (8 hex digits) of each
// file as the game read it, "none" for a file that was not there. A replay
// against other data does not stop for it: the line it prints only says
// why a desync may follow.
#pragma once

#include <cstdint>
#include <string>

#include "platform/common/script.h"

// The data files of the current folder, as a recording's comment line
// (with its line break).
std::string replay_data_line();
// One line (without its line break) saying how `recording`, read from
// `path`, differs from this version and the current folder's data; "" when
// it does not, or when the recording does not say. `program` begins it.
std::string replay_difference(const script& recording, const std::string& path,
                              const char* program);

// ---- the checkpoints ------------------------------------------------------------

struct replay_desync {
    uint32_t pass = 0;  // 0 while no check has failed
    uint64_t expected = 0;
    uint64_t got = 0;
};

// Forgets every expected check and the results so far.
void replay_checks_reset();
// At the end of pass `pass` the game's checkpoint must be `hash`.
void replay_expect_check(uint32_t pass, uint64_t hash);
// Called at the end of every pass: 0 when the pass has no check, 1 when
// `checkpoint` gives the hash expected, -1 when it does not (the first such
// pass is kept).
int32_t replay_verify(uint32_t pass, uint64_t (*checkpoint)());
const replay_desync& replay_first_desync();
uint32_t replay_checks_passed();
uint32_t replay_checks_expected();
// "desync at pass K: expected HASH got HASH", the line every replay says.
std::string replay_desync_line(const replay_desync& d);
