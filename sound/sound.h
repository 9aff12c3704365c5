// Sound: the primary buffer and its block pump, the mixer and the sound
// effects, the music module and its sequencer.
#pragma once

#include <cstdint>

#include "platform/platform.h"

extern uint32_t snd_buffer;       // nonzero while the primary buffer exists
extern uint32_t snd_buffer_size;
extern uint32_t snd_block_pos;
extern uint32_t snd_last_pos;

// Called by WinMain. 1 when the primary buffer is playing, 0 on failure.
int32_t snd_init(uint32_t* buffer_out, plat_window window);
// Called by timer_tick on every tick while sound is on.
void snd_pump();
void mix_init(uint32_t rate);
void vrk_load(const char* name);
void song_start();
// Called by the behaviours: plays the archive entry on a mixer channel.
void sfx_start(const char* name, uint8_t channel, uint32_t length);

void sound_reset();
