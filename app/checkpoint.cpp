// SPDX-License-Identifier: GPL-2.0-or-later
// The checkpoint hash. See checkpoint.h.

#include "app/checkpoint.h"

#include <cstddef>

#include "app/app.h"
#include "game/objects.h"
#include "res/level.h"
#include "res/rhf.h"
#include "res/scroll.h"
#include "video/display.h"

namespace {

// Each value goes in as one 64-bit word: xor, rotate, multiply by an odd
// number. Every step is a bijection of the running value, so a single
// difference anywhere is never lost on the way to the end. The picture goes
// through four such lanes side by side, which the end folds in.
uint64_t step(uint64_t h, uint64_t v) {
    h ^= v;
    // A product carries differences only upwards, so the rotation first brings the top 23 bits
    // down to where the multiplication can spread them.
    h = (h << 23) | (h >> 41);
    return h * 0x9E3779B97F4A7C15ull;
}

// Little-endian, whatever the machine.
uint64_t load64(const uint8_t* p) {
    return uint64_t{p[0]} | (uint64_t{p[1]} << 8) | (uint64_t{p[2]} << 16) |
           (uint64_t{p[3]} << 24) | (uint64_t{p[4]} << 32) | (uint64_t{p[5]} << 40) |
           (uint64_t{p[6]} << 48) | (uint64_t{p[7]} << 56);
}

struct hash_state {
    uint64_t h = 0x243F6A8885A308D3ull;
    void put(uint64_t v) { h = step(h, v); }
    void put_bytes(const uint8_t* p, size_t n) {
        // All four lanes carry what was hashed before, but each starts from a different value, so
        // equal words in two lanes do not run in step.
        uint64_t lanes[4] = {h, ~h, h ^ 0x13198A2E03707344ull, h ^ 0xA4093822299F31D0ull};
        size_t i = 0;
        // With n = 45, one round takes bytes 0 to 31, the word loop takes 32 to 39, and the tail
        // takes the last 5.
        for (; i + 32 <= n; i += 32) {
            for (int k = 0; k < 4; ++k) lanes[k] = step(lanes[k], load64(p + i + 8 * k));
        }
        h = lanes[0];
        for (int k = 1; k < 4; ++k) put(lanes[k]);
        for (; i + 8 <= n; i += 8) put(load64(p + i));
        uint64_t w = 0;
        // Runs from the last byte back, so that p[i] ends in the low byte as in load64. At most 7
        // bytes are left, which keeps the top byte free for the low 8 bits of n; the length goes
        // in even when there is no tail.
        for (size_t b = n; b > i; --b) w = (w << 8) | p[b - 1];
        put(w ^ (uint64_t{n} << 56));
    }
    // Mixes a copy, so the running value stays as it was.
    uint64_t end() const {
        uint64_t z = h;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
};

// Frame ids start at 0x10000 and callback ids run from 0 to 4, so these two markers stand apart
// from both.
constexpr uint64_t NONE = 0xFFFFFFFFull;
constexpr uint64_t ELSEWHERE = 0xFFFFFFFEull;

// A sprite as its place in the archive's data.
uint64_t sprite_id(const hpx_sprite* s) {
    if (!s) return NONE;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(s);
    // The offset does not depend on where the archive was loaded, which a raw address would. The
    // end is exclusive.
    if (rhf_data && p >= rhf_data && p < rhf_data + rhf_data_size) {
        return static_cast<uint64_t>(p - rhf_data);
    }
    return ELSEWHERE;
}

// A frame list position as (list, entry).
uint64_t frames_id(const hpx_sprite* const* f) {
    if (!f) return NONE;
    struct list {
        const hpx_sprite* const* first;
        size_t size;
    };
    const list lists[] = {{xp_frames, sizeof xp_frames / sizeof *xp_frames},
                          {enmy2_frames, sizeof enmy2_frames / sizeof *enmy2_frames},
                          {enmy3_frames, sizeof enmy3_frames / sizeof *enmy3_frames}};
    for (size_t i = 0; i < sizeof lists / sizeof *lists; ++i) {
        if (f >= lists[i].first && f < lists[i].first + lists[i].size) {
            // Lists count from 1: enmy2_frames + 3 gives 0x20003.
            return (uint64_t{i + 1} << 16) | static_cast<uint64_t>(f - lists[i].first);
        }
    }
    return ELSEWHERE;
}

uint64_t callback_id(object_callback c) {
    // The index is the id that goes into the hash, so reordering this list changes the hashes of
    // recordings already made. A null callback is id 0, not NONE.
    const object_callback known[] = {nullptr, object_remove, flash_end, logo_leave,
                                     player_control};
    for (size_t i = 0; i < sizeof known / sizeof *known; ++i) {
        if (c == known[i]) return i;
    }
    return ELSEWHERE;
}

}  // namespace

// The order and packing of the puts are part of the result: moving, adding or dropping one makes
// older recordings disagree.
uint64_t checkpoint_hash() {
    hash_state s;
    if (v_screen) s.put_bytes(v_screen, V_SCREEN_SIZE);
    s.put(object_count);
    // The full count is hashed above, but the walk stops at the pool's end.
    for (uint16_t i = 0; i < object_count && i < OBJECT_POOL_SIZE; ++i) {
        const game_object& o = object_pool[i];
        s.put(o.layer);
        s.put(callback_id(o.callback));
        s.put(o.countdown);
        s.put(static_cast<uint16_t>(o.hp));
        s.put(o.type | (o.hit_mask << 8) | (o.hit_class << 16) |
              (uint64_t{o.death_spawn} << 24));
        s.put(static_cast<uint16_t>(o.x) | (static_cast<uint16_t>(o.y) << 16) |
              (uint64_t{static_cast<uint16_t>(o.w)} << 32) |
              (uint64_t{static_cast<uint16_t>(o.h)} << 48));
        // The casts keep a negative speed from sign-extending over its neighbours: vx = -1 goes in
        // as 0xFF.
        s.put(static_cast<uint8_t>(o.vx) | (static_cast<uint8_t>(o.vy) << 8) |
              (o.move_mode << 16) | (uint64_t{o.draw_mode} << 24) |
              (uint64_t{static_cast<uint8_t>(o.frame)} << 32));
        s.put(sprite_id(o.sprite));
        s.put(frames_id(o.frames));
    }
    for (const scroll_layer& l : scroll_layers) {
        s.put(l.rows | (l.pos << 16) | (uint64_t{l.speed} << 32) |
              (uint64_t{l.delay} << 48));
        s.put(l.delay_left | (l.row << 16));
    }
    s.put(wave_cursor);
    // Atomic because timer_tick adds to it on the timer thread.
    s.put(frame_tick.load());
    s.put(label_due);
    s.put(gun_level);
    s.put(next_shot_tick);
    s.put(object_rand_state());
    s.put(player_deaths);
    s.put(mouse_x | (uint64_t{mouse_y} << 32));
    s.put(mouse_latch_x | (uint64_t{mouse_latch_y} << 32));
    s.put(mouse_buttons | (key_typed << 8));
    return s.end();
}
