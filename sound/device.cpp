// SPDX-License-Identifier: GPL-2.0-or-later
// The sound device: one primary buffer, 44100 Hz, unsigned 8-bit, mono,
// played in a loop and written in place; the block pump that keeps the
// block after the play cursor filled; the output stage that turns a mixed
// block into bytes.

#include "sound/device.h"

#include "core/core.h"
#include "core/state.h"
#include "sound/mixer.h"
#include "sound/seq.h"
#include "sound/vrk.h"

uint32_t snd_buffer;
uint32_t snd_buffer_size;
uint32_t snd_block_pos;
uint32_t snd_last_pos;

namespace {

constexpr uint32_t COOP_WRITEPRIMARY = 4;
constexpr uint32_t BUFFER_PRIMARY_STICKYFOCUS = 0x4001;
constexpr uint32_t PLAY_LOOPING = 1;

const char* ds_error_text(int32_t result) {
    switch (result) {
    case DSERR_NOAGGREGATION: return "DS_ERROR: NOAGGREGATION";
    case DSERR_OUTOFMEMORY: return "DS_ERROR: OUTOFMEMORY";
    case DSERR_INVALIDPARAM: return "DS_ERROR: INVALIDPARAM";
    case DSERR_ALLOCATED: return "DS_ERROR: ALLOCATED";
    case DSERR_NODRIVER: return "DS_ERROR: NODRIVER";
    default: return "DS_ERROR: UNKNOWN";
    }
}

int32_t fail(uint32_t* buffer_out, int32_t result) {
    *buffer_out = 0;
    status_box(ds_error_text(result));
    return 0;
}

}  // namespace

int32_t snd_init(uint32_t* buffer_out, plat_window window) {
    int32_t result = plat_ds_create();
    if (result != PLAT_OK) return fail(buffer_out, result);

    const plat_wave_format format{1, 1, 44100, 44100, 1, 8};
    result = plat_ds_set_cooperative_level(window, COOP_WRITEPRIMARY);
    if (result != PLAT_OK) return fail(buffer_out, result);
    result = plat_ds_create_buffer(BUFFER_PRIMARY_STICKYFOCUS);
    if (result != PLAT_OK) return fail(buffer_out, result);
    *buffer_out = 1;
    plat_ds_set_format(&format);
    if (plat_ds_get_caps(&snd_buffer_size) != PLAT_OK) {
        error_box("Getcaps faible", window);
        snd_buffer_size = 0;  // unknown: start-up leaves the game silent
    }
    plat_ds_play(PLAY_LOOPING);
    return 1;
}

// The pump writes whole blocks of 1024 bytes and wraps to the first one:
// only whole blocks of the device's buffer are used, and a buffer of fewer
// than two blocks is no use at all.
bool snd_buffer_usable() {
    snd_buffer_size -= snd_buffer_size % SND_BLOCK;
    return snd_buffer_size >= 2 * SND_BLOCK;
}

void snd_pump_start() {
    snd_last_pos = 0;
    snd_block_pos = 0;
}

void snd_pump() {
    if (sound_off) return;
    uint32_t play = 0;
    uint32_t write = 0;
    if (plat_ds_get_position(&play, &write) != PLAT_OK) return;
    // The block after the one being played; after the last, the first.
    // The wrap is tested 128 bytes short of the buffer's end, not at it, so
    // that a block that would start in its last 128 bytes wraps too rather
    // than being written as the few bytes left before the end. Only a
    // buffer that is not a whole number of blocks has such a block, and
    // start-up trims ours to whole blocks.
    uint32_t due = (play & ~(SND_BLOCK - 1)) + SND_BLOCK;
    if (due > snd_buffer_size - 128) due = 0;
    snd_block_pos = due;
    if (due == snd_last_pos) return;
    snd_last_pos = due;
    mix_block();
}

int32_t snd_write_block() {
    uint8_t* p1 = nullptr;
    uint8_t* p2 = nullptr;
    uint32_t n1 = 0;
    uint32_t n2 = 0;
    int32_t result = plat_ds_lock(snd_block_pos, SND_BLOCK, &p1, &n1, &p2, &n2);
    // A buffer that the system took from us (another program took the
    // sound card) reports itself lost: one restore and one more try get it
    // back, and otherwise this block is not written and the buffer plays
    // its old contents there once more. That is for platforms that report a
    // loss: none of our back-ends does (the sim can be made to, for the
    // tests).
    if (result == DSERR_BUFFERLOST) {
        plat_ds_restore();
        result = plat_ds_lock(snd_block_pos, SND_BLOCK, &p1, &n1, &p2, &n2);
    }
    if (result != PLAT_OK) return result;
    // Gain, the silence bias and clipping are all in out_table.
    const uint32_t n = n1 < SND_BLOCK ? n1 : SND_BLOCK;
    for (uint32_t i = 0; i < n; ++i) {
        int16_t v = mix_buffer[i];
        if (v < 0) v = 0;
        if (v > 2047) v = 2047;
        p1[i] = out_table[v];
    }
    return plat_ds_unlock(p1, n1, p2, n2);
}

// The mixed sum is mapped linearly onto 0..255 over 32768 / mix_gain values
// centred on silence (1024), and clipped outside them.
void snd_build_out_table() {
    const int32_t width = 32768 / (mix_gain ? mix_gain : 1);
    const int32_t low = (2048 - width) >> 1;  // rounded down
    const int32_t high = low + width;
    for (int32_t j = 0; j < 2048; ++j) {
        int32_t v = 255;
        if (j < low) {
            v = 0;
        } else if (j < high) {
            v = (j - low) * 255 / width;
        }
        out_table[j] = static_cast<uint8_t>(v);
    }
}

void sound_reset() {
    snd_buffer = 0;
    snd_buffer_size = 0;
    snd_block_pos = 0;
    snd_last_pos = 0;
    mix_reset();
    vrk_reset();
    seq_reset();
}
