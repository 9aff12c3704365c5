// SPDX-License-Identifier: GPL-2.0-or-later
// The 16-channel mixer and the sound effects.
//
// A block is 1024 values of mix_buffer, starting at 1024 (silence); every
// channel adds its signed contribution through vol_table. The block is cut
// at each sample where a sequencer tick begins, so that rows and effects
// change the channels at the exact sample, however the blocks fall.

#include "sound/mixer.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "core/core.h"
#include "core/state.h"
#include "res/rhf.h"
#include "sound/device.h"
#include "sound/seq.h"

mix_channel* mix_channels;
smp_header* smp_table;
int8_t (*vol_table)[256];
int16_t* mix_buffer;
uint8_t* out_table;
uint8_t mix_gain;
uint8_t master_volume;
uint8_t channel_count;
uint16_t mix_rate;
uint32_t tick_rest;

namespace {

// Held by mix_block over a block's rendering and by sfx_start over its
// changes, so that a channel is never mixed from a half-changed record.
std::mutex mix_lock;

constexpr uint32_t VOL_ROWS = 65;
constexpr uint32_t OUT_TABLE_ROOM = 4096;
// 22050 Hz data at its own pitch: half a sample byte per output sample
// at 44100, in 8.8.
constexpr uint32_t SFX_STEP_RATE = 5644800;
// Channels from here on bypass the master volume.
constexpr uint8_t FIRST_DIRECT_CHANNEL = 14;

int16_t* write_pos;  // where the segment being mixed starts in mix_buffer

void* alloc_zeroed(uint32_t size) {
    void* p = mem_alloc(size);
    if (p) std::memset(p, 0, size);
    return p;
}

// n samples of channel c through one vol_table row, at write_pos. The
// position runs as one 8.8 number (the byte offset and its fraction), so
// each sample is one lookup, one 16-bit add and one add of the step; where
// the data ends or the loop turns is worked out before each stretch of
// samples, not tested at every one.
void mix_run(mix_channel& c, const int8_t* row, uint32_t n) {
    const uint8_t* data = c.smp_ptr;
    const uint64_t step = c.step;
    uint64_t pos = (uint64_t{c.smp_pos} << 8) | c.frac;
    int16_t* out = write_pos;
    // How many of the next n samples lie before `limit` (8.8).
    auto before = [&](uint64_t limit) -> uint32_t {
        if (pos >= limit) return 0;
        if (step == 0) return n;
        const uint64_t k = (limit - pos + step - 1) / step;
        return k < n ? static_cast<uint32_t>(k) : n;
    };
    auto run = [&](uint32_t k) {
        n -= k;
#pragma GCC unroll 4
        for (; k; --k) {
            *out++ += row[data[pos >> 8]];
            pos += step;
        }
    };
    if (c.loop_len < 3) {
        run(before(uint64_t{c.smp_len} << 8));
    } else {
        const uint64_t end = uint64_t{c.loop_start + c.loop_len} << 8;
        const uint64_t back = uint64_t{c.loop_len} << 8;
        while (n) {
            while (pos >= end) pos -= back;
            run(before(end));
        }
    }
    c.smp_pos = static_cast<uint32_t>(pos >> 8);
    c.frac = static_cast<uint8_t>(pos);
}

// n samples of channel k at write_pos, through the row of its volume
// scaled by master_volume, or (mix_add_direct, the channels from
// FIRST_DIRECT_CHANNEL on) of its own volume.
void mix_add(uint8_t k, uint32_t n) {
    mix_channel& c = mix_channels[k];
    if (!c.smp_ptr) return;
    const uint32_t row = std::min<uint32_t>(c.volume * master_volume / 64, 64);
    mix_run(c, vol_table[row], n);
}

void mix_add_direct(uint8_t k, uint32_t n) {
    mix_channel& c = mix_channels[k];
    if (!c.smp_ptr) return;
    mix_run(c, vol_table[std::min<uint8_t>(c.volume, 64)], n);
}

// n samples of every channel at write_pos, then write_pos moves on.
void mix_segment(uint32_t n) {
    const uint8_t count = std::min(channel_count, MIX_CHANNELS);
    for (uint8_t k = 0; k < count; ++k) {
        if (k < FIRST_DIRECT_CHANNEL) {
            mix_add(k, n);
        } else {
            mix_add_direct(k, n);
        }
    }
    write_pos += n;
}

}  // namespace

bool mix_init(uint32_t rate) {
    // mix_buffer is sized from the device's buffer, as the pump's ring, but
    // never below two blocks, so that a block always fits.
    const uint32_t buffer_bytes = std::max(snd_buffer_size, 2 * SND_BLOCK);
    vol_table = static_cast<int8_t(*)[256]>(alloc_zeroed(VOL_ROWS * 256));
    out_table = static_cast<uint8_t*>(alloc_zeroed(OUT_TABLE_ROOM));
    mix_buffer = static_cast<int16_t*>(alloc_zeroed(buffer_bytes));
    smp_table = static_cast<smp_header*>(
        alloc_zeroed(VRK_INSTRUMENTS * sizeof(smp_header)));
    mix_channels = static_cast<mix_channel*>(
        alloc_zeroed(MIX_CHANNELS * sizeof(mix_channel)));
    if (!vol_table || !out_table || !mix_buffer || !smp_table || !mix_channels) {
        // The mixer stays down as a whole, so that nothing later meets one
        // of its buffers missing.
        mix_reset();
        error_box("! mix_init: not enough memory for the mixer", main_window);
        return false;
    }
    mix_rate = static_cast<uint16_t>(rate);
    mix_gain = 24;
    channel_count = MIX_CHANNELS;
    master_volume = 64;
    seq_set_tempo(132);
    seq_set_speed(6);
    tick_rest = 0;
    return true;
}

void mix_tables() {
    for (int32_t v = 0; v < static_cast<int32_t>(VOL_ROWS); ++v) {
        for (int32_t b = 0; b < 256; ++b) {
            // An arithmetic shift rounds towards minus infinity.
            vol_table[v][b] = static_cast<int8_t>(((b - 128) * v) >> 6);
        }
    }
    snd_build_out_table();
}

void mix_block() {
    {
        std::lock_guard<std::mutex> lock(mix_lock);
        std::fill(mix_buffer, mix_buffer + SND_BLOCK, int16_t{1024});
        write_pos = mix_buffer;
        uint32_t left = SND_BLOCK;
        bool ticks = true;
        if (tick_rest != 0) {
            const uint32_t n = std::min(tick_rest, left);
            tick_rest -= n;
            mix_segment(n);
            if (tick_rest != 0) {
                ticks = false;  // the tick goes on past this block
            } else {
                left -= n;
            }
        }
        // At least one tick starts in every block that finishes a tick,
        // even at its very end with a segment of 0 samples. A tick of 0
        // samples would never fill the block: it is taken as a block long.
        while (ticks) {
            const uint32_t length = tick_samples ? tick_samples : SND_BLOCK;
            const uint32_t n = std::min(left, length);
            tick_rest = length - n;
            left -= n;
            seq_tick();
            mix_segment(n);
            ticks = left != 0;
        }
    }
    snd_write_block();
}

void sfx_start(const char* name, uint16_t channel, uint32_t length) {
    plat_sfx_trace(name, channel, length);
    if (sound_off || !mix_channels || channel >= MIX_CHANNELS) return;
    // The archive is outside input: the effect plays at most its entry's
    // own bytes, whatever length the caller asks for.
    uint32_t size = 0;
    const uint8_t* data = rhf_find_sized(name, &size);
    std::lock_guard<std::mutex> lock(mix_lock);
    mix_channel& c = mix_channels[channel];
    c.loop_len = 0;
    c.loop_start = 0;
    c.smp_pos = 0;
    c.smp_ptr = data;
    if (data) {
        c.volume = 64;
        c.smp_len = std::min(length, size);
        c.step = static_cast<uint16_t>(SFX_STEP_RATE / mix_rate);
    }
}

void mix_reset() {
    mix_channels = nullptr;
    smp_table = nullptr;
    vol_table = nullptr;
    mix_buffer = nullptr;
    out_table = nullptr;
    mix_gain = 0;
    master_volume = 0;
    channel_count = 0;
    mix_rate = 0;
    tick_rest = 0;
    write_pos = nullptr;
}
