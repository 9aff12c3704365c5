// SPDX-License-Identifier: GPL-2.0-or-later
// The checkpoint: one 64-bit hash of the state that decides the rest of the
// game, taken at the end of a pass. A recording carries it every 60 passes,
// so that a replay that drifts from the game recorded is caught at the pass
// where it drifts, on every back-end alike.
#pragma once

#include <cstdint>

// Hashes v_screen, the object pool (pointers as what they point at, so the
// hash is the same in every build and on every system), the scroll layers
// and the wave cursor, frame_tick, label_due, the gun and its next shot, the
// burst's generator, player_deaths and the input state. Called by the
// platform, through plat_pass_end, on the main thread.
//
// The sequencer and the mixer are left out: in the real game they run on
// the timer thread as the sound card's play cursor moves, not once a pass,
// and nothing of the game's own state follows from them.
uint64_t checkpoint_hash();
