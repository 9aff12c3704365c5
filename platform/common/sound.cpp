// SPDX-License-Identifier: GPL-2.0-or-later
// The design's primary sound buffer over the back-end's audio output.
//
// One ring of AUDIO_RING_BYTES samples, 44100 Hz, unsigned 8-bit, mono,
// stands for the buffer: the pump locks a block of it just ahead of the
// play cursor and writes it in place; the back-end plays it in a loop.
// The buffer is never lost here, so a lock always succeeds on a valid
// range.
//
// With TAV_AUDIO_CHECK set, every block that begins to play must have been
// written since the cursor last left it; what was not is counted and
// reported at exit. The check begins with the second block written, the
// pump's first: before that the ring holds the silence it was made with
// and the first block of the song.

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/common/audio_ring.h"
#include "platform/common/backend.h"
#include "platform/common/checked.h"
#include "platform/common/services.h"
#include "platform/platform.h"

namespace {

constexpr uint32_t BLOCK = 1024;

std::vector<uint8_t> ring;
uint32_t ring_bytes = AUDIO_RING_BYTES;  // of the next buffer made
std::mutex ring_lock;  // held from plat_ds_lock to plat_ds_unlock
std::atomic<uint32_t> cursor;
uint32_t locked_offset;
bool has_output;
std::atomic<bool> held{false};

struct play_check {
    bool on = false;
    uint32_t writes = 0;
    int32_t first_block = -1;
    bool armed = false;
    std::vector<uint8_t> written;  // per block: written since last played
    uint32_t played = 0;
    uint32_t unwritten = 0;
};
play_check check;  // under ring_lock

void report_check() {
    std::fprintf(stderr, "audio check: %u blocks played, %u not written since last played\n",
                 check.played, check.unwritten);
}

void check_play(uint32_t at, uint32_t n) {
    const uint32_t block = at / BLOCK;
    if (at % BLOCK == 0) {
        if (!check.armed && static_cast<int32_t>(block) == check.first_block) {
            check.armed = true;
        }
        if (check.armed) {
            ++check.played;
            if (!check.written[block]) ++check.unwritten;
        }
    }
    if ((at + n) % BLOCK == 0) check.written[block] = 0;
}

void check_write(uint32_t offset, uint32_t bytes) {
    if (check.first_block < 0 && ++check.writes == 2) {
        check.first_block = static_cast<int32_t>(offset / BLOCK);
    }
    for (uint32_t b = offset / BLOCK; b * BLOCK < offset + bytes && b < check.written.size(); ++b) {
        check.written[b] = 1;
    }
}

}  // namespace

void sound_set_ring_bytes(uint32_t bytes) { ring_bytes = bytes; }

void sound_services_reset() {
    ring.clear();
    ring_bytes = AUDIO_RING_BYTES;
    cursor = 0;
    locked_offset = 0;
    has_output = false;
    check = play_check{};
}

// Each step ends at a multiple of AUDIO_PLAY_STEP, so no step runs over a
// block's end.
void audio_ring_play(uint8_t* out, uint32_t len) {
    if (held.load(std::memory_order_relaxed)) {
        std::memset(out, 128, len);
        return;
    }
    std::lock_guard<std::mutex> hold(ring_lock);
    uint32_t at = cursor.load(std::memory_order_relaxed);
    const uint32_t size = static_cast<uint32_t>(ring.size());
    while (len > 0) {
        uint32_t n = AUDIO_PLAY_STEP - at % AUDIO_PLAY_STEP;
        if (n > len) n = len;
        std::memcpy(out, ring.data() + at, n);
        if (check.on) check_play(at, n);
        out += n;
        len -= n;
        at += n;
        if (at == size) at = 0;
        cursor.store(at, std::memory_order_release);
    }
}

uint32_t audio_ring_cursor() { return cursor.load(std::memory_order_acquire); }

void audio_ring_hold(bool hold) { held.store(hold, std::memory_order_relaxed); }

bool audio_ring_held() { return held.load(std::memory_order_relaxed); }

int32_t common::plat_ds_create() {
    has_output = backend_audio_probe();
    return has_output ? PLAT_OK : DSERR_NODRIVER;
}

// The output is the game's alone already.
int32_t common::plat_ds_set_cooperative_level(plat_window, uint32_t) { return PLAT_OK; }

int32_t common::plat_ds_create_buffer(uint32_t) {
    if (!has_output) return DSERR_NODRIVER;
    ring.assign(ring_bytes, 128);
    cursor = 0;
    check = play_check{};
    if (std::getenv("TAV_AUDIO_CHECK")) {
        check.on = true;
        check.written.assign((ring_bytes + BLOCK - 1) / BLOCK, 0);
        std::atexit(report_check);
    }
    return backend_open_audio(ring.data(), ring_bytes) ? PLAT_OK : DSERR_ALLOCATED;
}

// The back-ends play the one format the game writes.
int32_t common::plat_ds_set_format(const plat_wave_format*) { return PLAT_OK; }

int32_t common::plat_ds_get_caps(uint32_t* buffer_bytes) {
    *buffer_bytes = static_cast<uint32_t>(ring.size());
    return PLAT_OK;
}

int32_t common::plat_ds_play(uint32_t) {
    backend_start_audio();
    return PLAT_OK;
}

int32_t common::plat_ds_get_position(uint32_t* play, uint32_t* write) {
    const uint32_t size = static_cast<uint32_t>(ring.size());
    *play = size ? backend_audio_position() % size : 0;
    *write = *play;
    return PLAT_OK;
}

int32_t common::plat_ds_lock(uint32_t offset, uint32_t bytes, uint8_t** p1, uint32_t* n1,
                     uint8_t** p2, uint32_t* n2) {
    const uint32_t size = static_cast<uint32_t>(ring.size());
    if (offset >= size || bytes > size) return DSERR_INVALIDPARAM;
    ring_lock.lock();
    const uint32_t first = bytes < size - offset ? bytes : size - offset;
    *p1 = ring.data() + offset;
    *n1 = first;
    *p2 = first < bytes ? ring.data() : nullptr;
    *n2 = bytes - first;
    locked_offset = offset;
    return PLAT_OK;
}

int32_t common::plat_ds_unlock(uint8_t*, uint32_t n1, uint8_t*, uint32_t n2) {
    if (check.on) {
        check_write(locked_offset, n1);
        if (n2) check_write(0, n2);
    }
    ring_lock.unlock();
    return PLAT_OK;
}

int32_t common::plat_ds_restore() { return PLAT_OK; }
