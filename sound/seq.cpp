// SPDX-License-Identifier: GPL-2.0-or-later
// The sequencer: plays the module's patterns on the mixer's channels, one
// tick at a time, called by mix_block where each tick begins.
//
// Periods are 16-bit and wrap before any limit is applied. A damaged module
// plays the same on every machine: an order entry without a loaded pattern
// is 64 empty rows; pattern bytes that run out leave the remaining rows
// empty, and an entry cut short by the end is dropped with them, so
// decoding never reads past a pattern; an instrument byte above 64 and a
// note whose semitone is 12 or more are ignored; an entry for channel 16 to
// 31 still sets the speed or tempo, jumps and breaks, but touches no
// channel; a tempo below 3 gives ticks of a whole second.

#include "sound/seq.h"

#include "sound/mixer.h"
#include "sound/vrk.h"

uint8_t song_tempo;
uint8_t song_speed;
uint16_t tick_samples;
uint8_t tick_counter;
uint8_t row_count;
uint8_t order_pos;
uint32_t pitch_base_table[VRK_INSTRUMENTS];

// 255 * sin(pi * i / 32), rounded.
const uint8_t vibrato_table[32] = {0,   25,  50,  74,  98,  120, 142, 162,
                                   180, 197, 212, 225, 236, 244, 250, 254,
                                   255, 254, 250, 244, 236, 225, 212, 197,
                                   180, 162, 142, 120, 98,  74,  50,  25};

namespace {

const uint8_t* row_ptr;  // next byte of the pattern being played
const uint8_t* row_end;  // end of that pattern's bytes

// Octave 0 periods of C to B, 32 times the classic tracker periods (856 for
// C down to 453 for B); octave n is shifted right by n.
const uint16_t period_table[12] = {27392, 25856, 24384, 23040, 21696, 20480,
                                   19328, 18240, 17216, 16256, 15360, 14496};
constexpr uint16_t PERIOD_MIN = 344;    // the highest pitch slides reach
constexpr uint16_t PERIOD_MAX = 27392;  // C of octave 0, the lowest

constexpr uint8_t FX_VOLUME = 1;
constexpr uint8_t FX_UP = 2;
constexpr uint8_t FX_DOWN = 4;
constexpr uint8_t FX_VIBRATO = 8;
constexpr uint8_t FX_PORTA = 32;

constexpr uint8_t ROWS = 64;
constexpr uint8_t ORDERS = 128;

// A period of 0 is a channel that never played, or a slide that reached 0:
// it does not move through its sample.
uint16_t step_for(uint32_t pitch_base, uint16_t period) {
    return period ? static_cast<uint16_t>(pitch_base / period) : 0;
}

void set_step(mix_channel& c, uint16_t period) {
    c.step = step_for(c.pitch_base, period);
}

// Points row_ptr at the pattern that an order entry names; one that names
// no loaded pattern has no bytes, so its 64 rows are empty.
void pattern_start(uint8_t number) {
    row_ptr = nullptr;
    row_end = nullptr;
    if (number < 128 && pattern_table[number]) {
        row_ptr = pattern_table[number];
        row_end = row_ptr + pattern_size[number];
    }
}

void put_instrument(mix_channel& c, uint8_t k) {
    const smp_header& h = smp_table[k];
    c.volume = h.volume;
    c.smp_len = h.length;
    c.loop_start = h.loop_start;
    // A loop that ends past the sample is cut at its end, and one that then
    // ends before it starts is no loop: looped play stays inside the data.
    const uint32_t loop_end = h.loop_end < h.length ? h.loop_end : h.length;
    c.loop_len = loop_end >= h.loop_start ? loop_end - h.loop_start : 0;
    c.smp_pos = 0;
    c.smp_ptr = h.smp_data;
    c.pitch_base = pitch_base_table[k];
    c.slide_unit = static_cast<uint16_t>((static_cast<uint32_t>(h.c_freq) * 256) / 7876);
}

void put_note(mix_channel& c, uint8_t note) {
    const uint8_t semitone = note & 15;
    if (semitone >= 12) return;
    const uint16_t p = static_cast<uint16_t>(period_table[semitone] >> (note >> 4));
    if (c.period == 0) c.row_period = p;
    c.target_period = p;
    c.period = p;
    set_step(c, p);
}

// The low 8 bits of a slide amount, when they are not 0, replace `amount`.
void set_slide(mix_channel& c, int8_t* amount, uint8_t x) {
    const uint32_t a = (static_cast<uint32_t>(c.slide_unit) * x) / 64;
    if (a & 0xFF) *amount = static_cast<int8_t>(a & 0xFF);
}

void volume_slide_at_row(mix_channel& c, uint8_t x) {
    c.fx_flags |= FX_VOLUME;
    if (x >= 0xF1) {
        c.vol_slide = static_cast<int16_t>(-(x & 15));
        const int32_t v = c.volume + c.vol_slide;
        c.volume = static_cast<uint8_t>(v < 0 ? 0 : v);
    } else if ((x & 15) == 15 && (x >> 4) != 0) {
        c.vol_slide = static_cast<int16_t>(x >> 4);
        const int32_t v = c.volume + c.vol_slide;
        c.volume = static_cast<uint8_t>(v > 63 ? 63 : v);
    } else if (x != 0) {
        c.vol_slide = static_cast<int16_t>((x >> 4) - (x & 15));
    }
}

void porta_at_row(mix_channel& c, uint8_t x) {
    c.smp_pos = c.row_pos;
    c.period = c.row_period;
    set_step(c, c.period);
    c.fx_flags |= FX_PORTA;
    if (x) c.porta_speed = static_cast<uint16_t>((static_cast<uint32_t>(c.slide_unit) * x) / 64);
}

// The row part of effect e; `c` is null for an entry of a channel that
// does not exist. False when the row's decoding ends here.
bool effect_at_row(mix_channel* c, uint8_t e, uint8_t x) {
    switch (e) {
    case 1:
        if (x == 0) break;
        if (x < 48) {
            song_speed = x;
            tick_counter = x;
        } else {
            // The effect's own rounding of the tempo, not song_start's.
            song_tempo = x;
            tick_samples = static_cast<uint16_t>(mix_rate / ((static_cast<uint32_t>(x) * 103) / 256));
        }
        break;
    case 2:
        order_pos = x;
        row_count = ROWS;
        break;
    case 3:
        row_count = ROWS;
        return false;
    default:
        break;
    }
    if (!c) return true;
    switch (e) {
    case 4:
        volume_slide_at_row(*c, x);
        break;
    case 5:
        c->fx_flags |= FX_UP;
        set_slide(*c, &c->period_up, x);
        break;
    case 6:
        c->fx_flags |= FX_DOWN;
        set_slide(*c, &c->period_down, x);
        break;
    case 7:
    case 12:
        porta_at_row(*c, x);
        break;
    case 8:
        c->fx_flags |= FX_VIBRATO;
        if (x >> 4) c->vib_speed = x >> 4;
        if (x & 15) c->vib_depth = x & 15;
        c->vib_phase = 0;
        break;
    case 15:
        c->smp_pos = static_cast<uint32_t>(x) * 256;
        break;
    default:
        break;
    }
    return true;
}

// The running effects of one channel, on the ticks of a row after its first.
void tick_effects(uint8_t channel) {
    mix_channel& c = mix_channels[channel];
    const uint8_t fx = c.fx_flags;
    if (fx & FX_VOLUME) {
        const int32_t v = c.volume + static_cast<int8_t>(c.vol_slide & 0xFF);
        c.volume = static_cast<uint8_t>(v < 0 ? 0 : v > 63 ? 63 : v);
    }
    if (fx & FX_UP) {
        c.period = static_cast<uint16_t>(c.period + c.period_up);
        if (c.period > PERIOD_MAX) c.period = PERIOD_MAX;
        set_step(c, c.period);
    }
    if (fx & FX_DOWN) {
        c.period = static_cast<uint16_t>(c.period - c.period_down);
        if (c.period < PERIOD_MIN) c.period = PERIOD_MIN;
        set_step(c, c.period);
    }
    if (fx & FX_PORTA) {
        if (c.target_period > c.period) {
            c.period = static_cast<uint16_t>(c.period + c.porta_speed);
            if (c.period > c.target_period) c.period = c.target_period;
        } else if (c.target_period < c.period) {
            c.period = static_cast<uint16_t>(c.period - c.porta_speed);
            if (c.period < c.target_period) c.period = c.target_period;
        }
        set_step(c, c.period);
    }
    if (fx & FX_VIBRATO) {
        c.vib_phase = static_cast<uint8_t>(c.vib_phase + c.vib_speed);
        const uint32_t s = vibrato_table[c.vib_phase & 31];
        int32_t d = static_cast<int32_t>(((s * c.vib_depth) / 128) * (c.slide_unit / 64u));
        if (c.vib_phase > 31) {
            d = -d;
            c.vib_phase = static_cast<uint8_t>(c.vib_phase - 31);
        }
        uint16_t p = static_cast<uint16_t>(c.period + d);
        if (p < PERIOD_MIN) p = PERIOD_MIN;
        if (p > PERIOD_MAX) p = PERIOD_MAX;
        c.vib_period = p;
        set_step(c, p);
    }
}

// The row's entries, decoded into the channels.
void row_decode() {
    for (uint8_t k = 0; k < channel_count; ++k) {
        mix_channel& c = mix_channels[k];
        c.row_period = c.period;
        c.fx_flags = 0;
        c.row_pos = c.smp_pos;
    }
    while (row_ptr != row_end) {
        const uint8_t control = *row_ptr;
        if (control == 0) {
            ++row_ptr;
            return;
        }
        const uint32_t length = 1u + (control & 32 ? 2 : 0) + (control & 64 ? 1 : 0) +
                                (control & 128 ? 2 : 0);
        if (length > static_cast<uint32_t>(row_end - row_ptr)) {
            row_ptr = row_end;  // cut short: it and the rest of the pattern are empty
            return;
        }
        const uint8_t* e = row_ptr + 1;
        row_ptr += length;
        const uint8_t channel = control & 31;
        mix_channel* c = channel < channel_count ? &mix_channels[channel] : nullptr;
        if (control & 32) {
            const uint8_t note = e[0];
            const uint8_t instrument = e[1];
            e += 2;
            if (c) {
                if (instrument != 0 && instrument <= VRK_INSTRUMENTS) {
                    put_instrument(*c, static_cast<uint8_t>(instrument - 1));
                }
                if (note == 254) c->volume = 0;
                if (note != 0 && note < 144) put_note(*c, note);
            }
        }
        if (control & 64) {
            if (c) c->volume = e[0];
            e += 1;
        }
        if ((control & 128) && !effect_at_row(c, e[0], e[1])) return;
    }
}

// The first tick of a row: the next row, from the next pattern after 64.
void row_advance() {
    tick_counter = song_speed;
    if (row_count >= ROWS) {
        row_count = 0;
        ++order_pos;
        if (order_pos >= ORDERS || order_list[order_pos] >= 254) order_pos = 0;
        pattern_start(order_list[order_pos]);
    }
    row_decode();
    ++row_count;
}

}  // namespace

// A tick lasts about 2.5 / tempo seconds, and there are two roundings of
// it: tempo * 24 / 60 ticks a second here, at the song's start, and
// tempo * 103 / 256 for effect 1 during play. They part by a few samples a
// tick (tempo 132 gives 848 here, 832 from the effect; 125 gives 882 both
// ways), and the songs made for this player are timed by both, so each
// keeps its own.
void song_start() {
    tick_counter = song_speed;
    uint32_t per_second = (static_cast<uint32_t>(song_tempo) * 24) / 60;
    if (per_second == 0) per_second = 1;  // a tempo below 3
    tick_samples = static_cast<uint16_t>(mix_rate / per_second);
    row_count = 0;
    for (uint8_t k = 0; k < MIX_CHANNELS; ++k) {
        mix_channel& c = mix_channels[k];
        c.smp_ptr = nullptr;
        c.smp_pos = 0;
        c.smp_len = 0;
        c.loop_start = 0;
        c.loop_len = 0;
        c.volume = 0;
        c.frac = 0;
        c.period = 0;
        c.step = 0;
        c.fx_flags = 0;
    }
    for (uint8_t k = 0; k < VRK_INSTRUMENTS; ++k) {
        const smp_header& h = smp_table[k];
        if (h.length == 0) continue;
        pitch_base_table[k] = (static_cast<uint32_t>(h.c_freq) * 54784) / (mix_rate / 8u);
    }
    mix_tables();
    order_pos = 0;
    row_count = 0;
    pattern_start(order_list[0]);
    mix_block();
}

void seq_set_tempo(uint8_t tempo) { song_tempo = tempo; }
void seq_set_speed(uint8_t speed) { song_speed = speed; }

void seq_tick() {
    --tick_counter;
    if (tick_counter == 0) {
        row_advance();
        return;
    }
    for (uint8_t k = 0; k < channel_count; ++k) tick_effects(k);
}

void seq_reset() {
    song_tempo = 0;
    song_speed = 0;
    tick_samples = 0;
    tick_counter = 0;
    row_count = 0;
    order_pos = 0;
    row_ptr = nullptr;
    row_end = nullptr;
    for (uint32_t& b : pitch_base_table) b = 0;
}
