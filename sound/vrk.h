// SPDX-License-Identifier: GPL-2.0-or-later
// The music module "output.vrk": its patterns and its order list. The
// instruments go into the mixer's smp_table, the tempo and speed to the
// sequencer (seq_set_tempo, seq_set_speed).
//
// Threads: loaded on the main thread before the frame clock starts; read
// only, by the sequencer, from then on.
#pragma once

#include <cstdint>

extern const uint8_t* pattern_table[128];  // packed rows, or null
extern uint16_t pattern_size[128];         // bytes of each pattern
extern uint8_t order_list[128];            // patterns in playing order; 254/255 end

// The largest "output.vrk" that vrk_load reads: far above any tune.
constexpr uint32_t VRK_MAX_FILE = 16u << 20;

// Called by WinMain with "output.vrk". Ends the process on a damaged file.
void vrk_load(const char* name);
// Called by sound_reset: no module loaded.
void vrk_reset();
