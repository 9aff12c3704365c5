// SPDX-License-Identifier: GPL-2.0-or-later
// The ring of samples that stands for the primary sound buffer.
//
// platform/common/sound.cpp makes it and writes the pump's blocks into it
// under the ring's lock; a back-end whose output runs on a thread of its
// own plays it through audio_ring_play, under the same lock, so that no
// half-written block is ever played.
#pragma once

#include <cstdint>

// The ring: a whole number of 1024-byte blocks, and enough of them that the
// pump's block is never the one being played.
constexpr uint32_t AUDIO_RING_BYTES = 65536;
static_assert(AUDIO_RING_BYTES % 1024 == 0 && AUDIO_RING_BYTES >= 8192);
// The play cursor moves on at most this many samples at a time, so that
// the pump, which looks at it every 16 ms, sees where playing stands.
constexpr uint32_t AUDIO_PLAY_STEP = 512;

// Called by the back-end's audio thread: copies the next `len` samples from
// the play cursor into `out` and moves the cursor on.
void audio_ring_play(uint8_t* out, uint32_t len);
// Called by the back-end's backend_audio_position, from any thread.
uint32_t audio_ring_cursor();
// Called by a replay (platform/common/replay.h) while it pauses or runs
// fast: the output plays silence and the cursor stands, so that the pump
// writes nothing ahead and the music goes on where it stood.
void audio_ring_hold(bool hold);
// Called by a back-end that plays the ring its own way (the web page).
bool audio_ring_held();
