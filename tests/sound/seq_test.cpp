// SPDX-License-Identifier: GPL-2.0-or-later
// The sequencer on the channel records: tick lengths, notes and instruments,
// every effect's row part and tick part, the order list, and the choices for
// damaged modules.

#include <cstring>

#include "sound/mixer.h"
#include "sound/seq.h"
#include "tests/support/vrk_fixture.h"

namespace {

using seq_test = music_test;

// The instrument most tests play: 8363 Hz.
const vrk_instrument plain{square_sample(4000, 50), 0, 0, 8363, 40};

// A speed of -1 leaves the song at its default of 6 ticks a row, so next_row leaves five more
// ticks before the next row. Tests that call seq_tick more often than that pass 40 to stay inside
// one row.
vrk_song one_pattern(const std::vector<bytes>& rows, int speed = -1) {
    vrk_song song;
    song.patterns = {pattern_rows(rows)};
    song.instruments = {plain};
    song.speed = speed;
    return song;
}

// An entry with a volume and an effect (bits 6 and 7).
bytes volume_effect(uint8_t channel, uint8_t volume, uint8_t effect, uint8_t x) {
    return {static_cast<uint8_t>(0xC0 | channel), volume, effect, x};
}

// The expected values follow from 44100 / (tempo * 2 / 5) with both divisions cut to whole
// numbers: 132 gives 264 / 5 = 52 and 44100 / 52 = 848, while 3 gives a divisor of 1 and so 44100.
TEST_F(seq_test, tick_length_at_song_start) {
    struct tcase {
        int tempo;
        uint16_t samples;
    } cases[] = {
        {132, 848}, {125, 882}, {255, 432}, {3, 44100},
        {2, 44100},  // the divisor would be 0: taken as 1
        {0, 44100},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.tempo);
        vrk_song song = one_pattern({});
        song.tempo = c.tempo;
        start(song);
        EXPECT_EQ(tick_samples, c.samples);
    }
}

// X from 1 to 47 sets the speed, X from 48 up sets the tempo, and 0 changes neither. The divisor
// is rounded here, not cut: 132 gives 52.8, taken as 53, and 44100 / 53 = 832, where the same
// tempo at song start gives 848. X = 48 gives 19.2, taken as 19, and so 2321. The two results for
// 132 differ on purpose in these tables and must not be merged.
TEST_F(seq_test, effect_1_sets_tempo_or_speed) {
    struct tcase {
        uint8_t x;
        uint16_t samples;
        uint8_t speed;
        uint8_t tempo;
    } cases[] = {
        {132, 832, 6, 132}, {125, 882, 6, 125}, {48, 2321, 6, 48}, {255, 432, 6, 255},
        {47, 848, 47, 132}, {1, 848, 1, 132},   {0, 848, 6, 132},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.x));
        // On a channel beyond the 16 it acts all the same.
        for (uint8_t channel : {0, 21}) {
            start(one_pattern({effect_entry(channel, 1, c.x)}));
            next_row();
            EXPECT_EQ(tick_samples, c.samples);
            EXPECT_EQ(song_speed, c.speed);
            EXPECT_EQ(song_tempo, c.tempo);
            EXPECT_EQ(tick_counter, c.speed);  // the row itself lasts the new speed
        }
    }
}

// The high nibble of a note is its octave and the low nibble its semitone. The period halves with
// each octave and is cut to a whole number: 0x40 is 27392 >> 4 = 1712, 0x80 is 27392 >> 8 = 107,
// and 0x89 is 16256 >> 8 = 63.
TEST_F(seq_test, note_periods_and_the_8363_hz_instrument) {
    start(one_pattern({note_entry(2, 0x40, 1)}));
    next_row();
    const mix_channel& c = mix_channels[2];
    EXPECT_EQ(pitch_base_table[0], 83120u);
    EXPECT_EQ(c.pitch_base, 83120u);
    EXPECT_EQ(c.period, 1712);
    // The step is pitch_base / period, cut: 83120 / 1712 = 48.55, so 48.
    EXPECT_EQ(c.step, 48);
    // This is the instrument's rate scaled by 256 / 7876: 8363 * 256 / 7876 = 271.8, cut to 271.
    // The slide effects take their amounts from it.
    EXPECT_EQ(c.slide_unit, 271);
    EXPECT_EQ(c.volume, 40);
    EXPECT_EQ(c.smp_len, 4000u);
    EXPECT_EQ(c.smp_ptr, smp_table[0].smp_data);

    struct tcase {
        uint8_t note;
        uint16_t period;
    } cases[] = {
        {0x40, 1712}, {0x39, 2032}, {0x89, 63}, {0x00 + 0x0B, 14496}, {0x01, 25856},
        {0x80, 107},  {0x8B, 56},
    };
    for (const tcase& n : cases) {
        SCOPED_TRACE(static_cast<int>(n.note));
        start(one_pattern({note_entry(0, n.note, 1)}));
        next_row();
        const mix_channel& m = mix_channels[0];
        EXPECT_EQ(m.period, n.period);
        EXPECT_EQ(m.row_period, n.period);  // the channel's first note
        EXPECT_EQ(m.target_period, n.period);
        EXPECT_EQ(m.step, static_cast<uint16_t>(83120u / n.period));
    }
}

// A note and an instrument act separately. A note alone changes the pitch and leaves position and
// volume; an instrument alone restarts the sample at its own volume and leaves the pitch. The rows
// build on each other, so their order matters to the values expected.
TEST_F(seq_test, notes_instruments_and_note_254) {
    start(one_pattern({note_entry(0, 0x40, 1) + volume_entry(1, 50),
                       note_entry(0, 0x45, 0),        // pitch only
                       note_entry(0, 0, 1),           // restart, same step
                       note_entry(0, 254, 0),         // cut
                       note_entry(0, 0x45, 65),       // instrument ignored
                       note_entry(0, 0x4C, 0),        // semitone 12: ignored
                       note_entry(0, 0x90, 0)}));     // beyond octave 8: nothing
    // A reference, so each later check sees the live channel and the writes below change what the
    // sequencer works on.
    mix_channel& c = mix_channels[0];
    next_row();
    EXPECT_EQ(mix_channels[1].volume, 50);
    // Marker values that the instrument would overwrite with 0 and 40. The ticks of this test do
    // not mix, so the position moves only when the sequencer sets it.
    c.smp_pos = 777;
    c.volume = 10;
    next_row();
    EXPECT_EQ(c.period, 1280);  // F of octave 4
    // row_period holds the period the channel had before this row's note, here that of 0x40. Only
    // a channel's first note finds no earlier period and stores its own.
    EXPECT_EQ(c.row_period, 1712);
    EXPECT_EQ(c.smp_pos, 777u);
    EXPECT_EQ(c.volume, 10);
    next_row();
    EXPECT_EQ(c.smp_pos, 0u);
    EXPECT_EQ(c.volume, 40);
    EXPECT_EQ(c.period, 1280);
    EXPECT_EQ(c.step, 83120 / 1280);
    next_row();
    EXPECT_EQ(c.volume, 0);
    // Note 254 silences through the volume alone and leaves the sample in place, so a later volume
    // could make it heard again.
    EXPECT_NE(c.smp_ptr, nullptr);

    // The period is moved off 1280 so that the next row shows its note really sets it, while
    // position and volume show that no instrument was loaded.
    c.smp_pos = 555;
    c.period = 1000;
    c.volume = 20;
    next_row();  // 0x45 with instrument 65: the note acts, the instrument not
    EXPECT_EQ(c.period, 1280);
    EXPECT_EQ(c.smp_pos, 555u);
    EXPECT_EQ(c.volume, 20);
    EXPECT_EQ(c.smp_ptr, smp_table[0].smp_data);

    // A copy, unlike c, so that it still holds the old values after the two rows that must change
    // nothing. Only row_period may differ, since each row stores the current period there.
    const mix_channel before = c;
    next_row();  // 0x4C
    next_row();  // 0x90
    EXPECT_EQ(c.period, before.period);
    EXPECT_EQ(c.target_period, before.target_period);
    EXPECT_EQ(c.row_period, before.period);
    EXPECT_EQ(c.step, before.step);
}

// Number 9 is within the range of instruments but the song has only one, so the channel loses its
// sample. Number 65 in the test above is out of range and leaves the old sample playing.
TEST_F(seq_test, an_instrument_the_module_lacks_silences_the_channel) {
    start(one_pattern({note_entry(0, 0x40, 1), note_entry(0, 0x40, 9)}));
    next_row();
    next_row();
    EXPECT_EQ(mix_channels[0].smp_ptr, nullptr);
    EXPECT_EQ(mix_channels[0].smp_len, 0u);
    EXPECT_EQ(mix_channels[0].volume, 0);
}

// The length is min(loop_end, length) - loop_start, or 0 when that would be negative: 600 to 1400
// in 1000 bytes gives 1000 - 600 = 400. loop_start itself is stored unchanged, even when it lies
// past the sample.
TEST_F(seq_test, loop_points_are_kept_inside_the_sample) {
    struct tcase {
        uint32_t length, loop_start, loop_end, loop_len;
    } cases[] = {
        {1000, 200, 700, 500},  // a loop
        {1000, 100, 102, 2},    // 2 bytes: plays once
        {1000, 600, 1400, 400}, // ends past the sample: cut at its end
        {1000, 1200, 1400, 0},  // starts past it
        {1000, 500, 100, 0},    // ends before it starts
        {0, 0, 50, 0},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.loop_end);
        vrk_song song = one_pattern({note_entry(0, 0x40, 1)});
        song.instruments = {{square_sample(c.length, 10), c.loop_start, c.loop_end}};
        start(song);
        next_row();
        EXPECT_EQ(mix_channels[0].loop_start, c.loop_start);
        EXPECT_EQ(mix_channels[0].loop_len, c.loop_len);
        // With no loop the stored start may exceed the sample, as 1200 does for 1000 bytes, so the
        // bound holds only for a loop with a length.
        if (c.loop_len) {
            EXPECT_LE(c.loop_start + c.loop_len, c.length);
        }
    }
}

// The high nibble slides up and the low one down, from the second tick on. An F in one nibble
// beside a nonzero other makes the slide act at the row as well: 0xF2 takes 32 to 30 at once, then
// 28. Both ends are clamped, but a step down at the row does not apply the upper limit, so 200
// becomes 199 and only the next tick brings it to 63.
TEST_F(seq_test, volume_slides_at_the_row_and_on_every_tick) {
    struct tcase {
        uint8_t volume, x;
        std::vector<uint8_t> after;  // at the row, then ticks 2 to 4
    } cases[] = {
        {32, 0x30, {32, 35, 38, 41}},
        {32, 0x03, {32, 29, 26, 23}},
        {32, 0xF2, {30, 28, 26, 24}},
        {32, 0x2F, {34, 36, 38, 40}},
        {62, 0x30, {62, 63, 63, 63}},
        {2, 0x03, {2, 0, 0, 0}},
        {10, 0xFF, {0, 0, 0, 0}},
        {62, 0x4F, {63, 63, 63, 63}},
        {30, 0x0F, {30, 15, 0, 0}},     // no high nibble: down by 15 from the next tick
        {30, 0xF0, {30, 45, 60, 63}},
        {64, 0x10, {64, 63, 63, 63}},   // the slide keeps 0..63
        {200, 0xF1, {199, 63, 62, 61}},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.x));
        start(one_pattern({volume_effect(5, c.volume, 4, c.x)}));
        next_row();
        const mix_channel& m = mix_channels[5];
        // The first value is read before any further tick and so shows the row part alone.
        std::vector<uint8_t> got = {m.volume};
        for (int t = 0; t < 3; ++t) {
            seq_tick();
            got.push_back(m.volume);
        }
        EXPECT_EQ(got, c.after);
        EXPECT_EQ(m.fx_flags, 1);
    }
}

TEST_F(seq_test, a_volume_slide_of_0_goes_on_with_the_last_one) {
    start(one_pattern({volume_effect(0, 20, 4, 0x20), effect_entry(0, 4, 0)}));
    next_row();
    next_row();  // five ticks of +2 lie behind: 30
    EXPECT_EQ(mix_channels[0].volume, 30);
    seq_tick();
    EXPECT_EQ(mix_channels[0].volume, 32);
    EXPECT_EQ(mix_channels[0].vol_slide, 2);
}

// The amount is slide_unit * X / 64, cut and kept as a signed byte. Sliding up in this table means
// a rising period, limited at 27392, and sliding down is limited at 344. Each limit is tested only
// in its own direction: a negative amount takes effect 5 down to 1712 - 13 * 121 = 139, well below
// 344.
TEST_F(seq_test, period_slides_and_their_limits) {
    // Amounts with slide_unit 271: X = 4 gives 16, X = 30 gives 127, X = 32
    // gives 135, which is -121 as a signed byte.
    struct tcase {
        const char* what;
        uint8_t note, effect, x;
        int8_t amount;
        std::vector<uint16_t> periods;  // after ticks 2 to 4
        uint16_t at_tick_14;
    } cases[] = {
        {"up by 16", 0x40, 5, 4, 16, {1728, 1744, 1760}, 1712 + 13 * 16},
        {"up stops at C of octave 0", 0x01, 5, 30, 127, {25983, 26110, 26237}, 27392},
        {"down by 16", 0x40, 6, 4, 16, {1696, 1680, 1664}, 1712 - 13 * 16},
        {"down stops at 344", 0x60, 6, 30, 127, {344, 344, 344}, 344},
        {"octave 7 drops to 344 at once", 0x70, 6, 1, 4, {344, 344, 344}, 344},
        {"a negative amount: up goes down", 0x40, 5, 32, -121, {1591, 1470, 1349}, 139},
        {"a negative amount: down goes up", 0x80, 6, 32, -121, {344, 465, 586}, 1796},
        {"down past 0 wraps to the lowest pitch", 0x80, 6, 30, 127, {65516, 65389, 65262}, 63992},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        // Speed 40 keeps all 13 ticks in the row of the effect. The wrapping case needs the period
        // to be an unsigned 16-bit value: 107 - 127 = -20 becomes 65516, which passes the test
        // against 344.
        start(one_pattern({full_entry(0, c.note, 1, 64, c.effect, c.x)}, 40));
        next_row();
        const mix_channel& m = mix_channels[0];
        EXPECT_EQ(c.effect == 5 ? m.period_up : m.period_down, c.amount);
        std::vector<uint16_t> got;
        for (int t = 0; t < 13; ++t) {
            seq_tick();
            if (t < 3) got.push_back(m.period);
            // The step must be recomputed on every tick, even when a limit holds the period still.
            ASSERT_EQ(m.step, 83120u / m.period);
        }
        EXPECT_EQ(got, c.periods);
        EXPECT_EQ(m.period, c.at_tick_14);
    }
}

TEST_F(seq_test, a_slide_amount_of_0_keeps_the_last_one) {
    start(one_pattern({full_entry(0, 0x40, 1, 64, 5, 4), effect_entry(0, 5, 0)}));
    next_row();
    next_row();
    EXPECT_EQ(mix_channels[0].period_up, 16);
    EXPECT_EQ(mix_channels[0].period, 1712 + 5 * 16);
}

// The step is a division by the period, so a period of 0 must be caught first. Effect 5 leaves 0 +
// 0 = 0 and the portamento has target 0, but effect 6 lifts the period to its limit of 344.
TEST_F(seq_test, a_period_of_0_gives_step_0) {
    // Slides and tone portamento on a channel that never played a note.
    start(one_pattern({effect_entry(0, 5, 0) + effect_entry(1, 7, 4) + effect_entry(2, 6, 0)}));
    next_row();
    for (int t = 0; t < 3; ++t) seq_tick();
    EXPECT_EQ(mix_channels[0].period, 0);
    EXPECT_EQ(mix_channels[0].step, 0);
    EXPECT_EQ(mix_channels[1].period, 0);
    EXPECT_EQ(mix_channels[1].step, 0);
    EXPECT_EQ(mix_channels[2].period, 344);
}

// The last move is cut at the target: 1712 goes to 1672 and 1632, and 1592 would pass 1616, so it
// stops there. The other way, 1736 is cut to 1712.
TEST_F(seq_test, tone_portamento_moves_to_the_target_and_stays) {
    // c_freq 7876 gives slide_unit 256, so X = 10 moves 40 a tick.
    struct tcase {
        uint8_t from, to;
        std::vector<uint16_t> periods;
    } cases[] = {
        {0x40, 0x41, {1672, 1632, 1616, 1616, 1616}},
        {0x41, 0x40, {1656, 1696, 1712, 1712, 1712}},
    };
    for (const tcase& c : cases) {
        vrk_song song = one_pattern({note_entry(0, c.from, 1), note_effect_entry(0, c.to, 7, 10)});
        song.instruments = {{square_sample(4000, 50), 0, 0, 7876, 64}};
        start(song);
        next_row();
        mix_channels[0].smp_pos = 900;  // where the sample has got to
        next_row();
        const mix_channel& m = mix_channels[0];
        EXPECT_EQ(m.porta_speed, 40);
        EXPECT_EQ(m.smp_pos, 900u);  // the sample goes on
        // At the row the new note sets only the target; the period first moves on the next tick.
        EXPECT_EQ(m.period, c.from == 0x40 ? 1712 : 1616);
        std::vector<uint16_t> got;
        for (int t = 0; t < 5; ++t) {
            seq_tick();
            got.push_back(m.period);
        }
        EXPECT_EQ(got, c.periods);
        EXPECT_EQ(m.step, pitch_base_table[0] / m.period);
    }
}

// The instrument's sample, loop, volume and rates all change, yet position and period carry on.
// The new slide_unit is 543, so X = 4 gives a speed of 543 * 4 / 64 = 33.
TEST_F(seq_test, portamento_with_an_instrument_undoes_only_its_restart) {
    vrk_song song = one_pattern({note_entry(0, 0x40, 1), full_entry(0, 0x30, 2, 30, 12, 4)});
    song.instruments = {plain, {square_sample(3000, 20), 100, 2000, 16726, 50}};
    start(song);
    next_row();
    mix_channels[0].smp_pos = 1234;
    next_row();
    const mix_channel& m = mix_channels[0];
    EXPECT_EQ(m.smp_pos, 1234u);
    EXPECT_EQ(m.smp_ptr, smp_table[1].smp_data);
    EXPECT_EQ(m.loop_len, 1900u);
    EXPECT_EQ(m.volume, 30);  // the entry's volume comes after the instrument's
    EXPECT_EQ(m.slide_unit, 16726u * 256 / 7876);
    EXPECT_EQ(m.period, 1712);
    EXPECT_EQ(m.target_period, 3424);
    EXPECT_EQ(m.porta_speed, m.slide_unit * 4 / 64);
    // The old period is divided into the new instrument's pitch base, so the step changes at the
    // row although the period does not.
    EXPECT_EQ(m.step, pitch_base_table[1] / 1712);
}

// X holds speed in its high nibble and depth in its low one. A phase past 31 has 31 taken off, not
// 32: 28 + 4 = 32 becomes 1, and 29 + 4 = 33 becomes 2. The sign is negative for that single tick,
// so the offsets are not a symmetric wave: -4 is followed by 32.
TEST_F(seq_test, vibrato_phases_and_offsets) {
    start(one_pattern({full_entry(0, 0x40, 1, 64, 8, 0x48)}, 40));
    next_row();
    const mix_channel& m = mix_channels[0];
    EXPECT_EQ(m.vib_speed, 4);
    EXPECT_EQ(m.vib_depth, 8);
    std::vector<int> phases, periods;
    for (int t = 0; t < 17; ++t) {
        seq_tick();
        phases.push_back(m.vib_phase);
        periods.push_back(m.vib_period);
        ASSERT_EQ(m.step, 83120u / m.vib_period);
    }
    EXPECT_EQ(phases, (std::vector<int>{4, 8, 12, 16, 20, 24, 28, 1, 5, 9, 13, 17, 21, 25, 29, 2, 6}));
    // ((s * 8) / 128) * 4 for s = vibrato_table[phase & 31]; negated on the
    // tick whose phase passed 31.
    std::vector<int> offsets;
    for (int p : periods) offsets.push_back(p - 1712);
    EXPECT_EQ(offsets, (std::vector<int>{24, 44, 56, 60, 56, 44, 24, 0, 28, 48, 60, 60, 56, 40, 16, -4, 32}));
    EXPECT_EQ(m.period, 1712);  // the note's period stays
}

// The limit applies to the sum: 107 + 24 = 131 is raised to 344.
TEST_F(seq_test, vibrato_limits_and_kept_parameters) {
    // A note of octave 8 lies below 344: the vibrato period starts there.
    start(one_pattern({full_entry(0, 0x80, 1, 64, 8, 0x48), effect_entry(0, 8, 0)}));
    next_row();
    seq_tick();
    EXPECT_EQ(mix_channels[0].vib_period, 344);
    next_row();  // X = 0 keeps speed and depth, and starts the phase at 0
    EXPECT_EQ(mix_channels[0].vib_speed, 4);
    EXPECT_EQ(mix_channels[0].vib_depth, 8);
    EXPECT_EQ(mix_channels[0].vib_phase, 0);
}

// A row without an effect does not put the note's own step back. The check can tell them apart, as
// 83120 / 1768 gives 47 and 83120 / 1712 gives 48.
TEST_F(seq_test, the_step_of_the_last_vibrato_tick_plays_on) {
    start(one_pattern({full_entry(0, 0x40, 1, 64, 8, 0x48), {}}));
    next_row();
    next_row();
    EXPECT_EQ(mix_channels[0].fx_flags, 0);
    EXPECT_EQ(mix_channels[0].step, 83120u / (1712 + 56));  // the fifth tick's, phase 20
}

// X counts blocks of 256 bytes, so 0x0A starts at 2560, inside the 4000 byte sample. The effect
// has to act after the note's restart, which would set the position to 0.
TEST_F(seq_test, sample_offset) {
    start(one_pattern({note_entry(0, 0x40, 1) + effect_entry(1, 15, 3),
                       full_entry(0, 0x40, 1, 64, 15, 0x0A)}));
    next_row();
    next_row();
    EXPECT_EQ(mix_channels[0].smp_pos, 0x0A00u);
}

// Each pattern shows which it is: its rows set channel 0's volume to 10 +
// the pattern number and channel 1's to the row number.
bytes marked_pattern(uint8_t number, const std::vector<std::pair<int, bytes>>& extra = {}) {
    std::vector<bytes> rows;
    for (uint8_t r = 0; r < 64; ++r) {
        bytes row = volume_entry(0, static_cast<uint8_t>(10 + number)) + volume_entry(1, r);
        for (const auto& [at, entry] : extra) {
            // Extra entries go in front of the markers, so an effect that drops the rest of its
            // row also drops the markers, and row_now still shows the row before.
            if (at == r) row = entry + row;
        }
        rows.push_back(row);
    }
    return pattern_rows(rows);
}

// Valid only once a marker row has played; an untouched volume of 0 would read as 246.
uint8_t pattern_now() { return static_cast<uint8_t>(mix_channels[0].volume - 10); }
uint8_t row_now() { return mix_channels[1].volume; }

// A jump to X goes on at entry X + 1, and past the list at entry 0. A break goes to the next entry
// and ignores its X, starting at row 0 even for X = 9. Both take effect at the next row, but only
// the break drops the entries that follow it in its own row.
TEST_F(seq_test, position_jump_and_pattern_break) {
    struct tcase {
        const char* what;
        bytes entry;  // put first in row 5 of pattern 0
        uint8_t pattern, order;
        bool rest_applied;
    } cases[] = {
        {"jump to 2 plays entry 3", effect_entry(0, 2, 2), 3, 3, true},
        {"jump past the list", effect_entry(0, 2, 200), 0, 0, true},
        {"jump to 255", effect_entry(0, 2, 255), 0, 0, true},
        {"break", effect_entry(0, 3, 0), 1, 1, false},
        {"break on channel 20", effect_entry(20, 3, 9), 1, 1, false},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        vrk_song song;
        song.order = {0, 1, 2, 3, 4};
        song.patterns = {marked_pattern(0, {{5, c.entry}})};
        for (uint8_t p = 1; p < 5; ++p) song.patterns.push_back(marked_pattern(p));
        start(song);
        for (int r = 0; r < 6; ++r) next_row();
        // A count of 65 is beyond the 64 rows of a pattern, which makes the next row fetch a new
        // order entry.
        EXPECT_EQ(row_count, 65);
        // The rest of the row: channels 0 and 1 come after the effect.
        EXPECT_EQ(row_now(), c.rest_applied ? 5 : 4);
        next_row();
        EXPECT_EQ(order_pos, c.order);
        EXPECT_EQ(pattern_now(), c.pattern);
        EXPECT_EQ(row_now(), 0);
        EXPECT_EQ(row_count, 1);
    }
}

// The marker 254 ends the list, so the entry after it is not played. Tempo and speed are set in
// the last row before the loop, and both entries for channel 4 in that row act.
TEST_F(seq_test, the_order_list_loops_keeping_tempo_and_speed) {
    vrk_song song;
    song.order = {1, 0, 254, 1};
    song.patterns = {marked_pattern(0, {{63, effect_entry(4, 1, 125) + effect_entry(4, 1, 5)}}),
                     marked_pattern(1)};
    start(song);
    next_row();
    EXPECT_EQ(pattern_now(), 1);
    // The first row has already played, so 128 more reach the first row after two full patterns.
    for (int r = 0; r < 64 + 64; ++r) next_row();
    EXPECT_EQ(order_pos, 0);
    EXPECT_EQ(pattern_now(), 1);
    EXPECT_EQ(row_now(), 0);
    EXPECT_EQ(song_tempo, 125);
    EXPECT_EQ(song_speed, 5);
    EXPECT_EQ(tick_samples, 882);
}

// All 128 places are filled with no end marker, so the return to 0 comes from the length of the
// list. Entry 0 alone names pattern 0, which lets the pattern confirm it.
TEST_F(seq_test, past_the_128th_entry_play_starts_over) {
    vrk_song song;
    song.order = bytes(128, 1);
    song.order[0] = 0;
    // Each pattern breaks at its first row, after showing its number.
    song.patterns = {pattern_rows({volume_entry(0, 10) + effect_entry(3, 3, 0)}),
                     pattern_rows({volume_entry(0, 11) + effect_entry(3, 3, 0)})};
    start(song);
    next_row();
    for (int e = 1; e < 128; ++e) next_row();  // each entry breaks at its first row
    EXPECT_EQ(order_pos, 127);
    next_row();
    EXPECT_EQ(order_pos, 0);
    EXPECT_EQ(pattern_now(), 0);
}

// A number without a pattern still takes its full 64 rows, and so does an end marker at entry 0,
// where going back to the start would only find the marker again.
TEST_F(seq_test, entries_without_a_pattern_play_64_empty_rows) {
    struct tcase {
        const char* what;
        bytes order;
    } cases[] = {
        {"a pattern the file lacks", {7, 0}},
        {"a number beyond 127", {200, 0}},
        {"an end marker first", {255, 0}},
        {"no song at all", {255}},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        vrk_song song;
        song.order = c.order;
        song.patterns = {marked_pattern(0)};
        start(song);
        for (int r = 0; r < 64; ++r) next_row();
        EXPECT_EQ(mix_channels[0].volume, 0);
        EXPECT_EQ(row_count, 64);
        next_row();
        if (c.order.size() == 1) {
            EXPECT_EQ(order_pos, 0);  // no song: empty rows for ever
            EXPECT_EQ(mix_channels[0].volume, 0);
        } else {
            EXPECT_EQ(order_pos, 1);
            EXPECT_EQ(pattern_now(), 0);
        }
    }
}

// Missing rows count as empty, so the pattern still lasts 64 rows. An entry acts only when all its
// bytes are there: 0xC1 promises volume, effect and X, but X is missing, so not even the volume 22
// is set.
TEST_F(seq_test, short_pattern_data_leaves_the_rest_empty) {
    struct tcase {
        const char* what;
        bytes data;
        uint8_t volume0, volume1;
    } cases[] = {
        {"two rows", volume_entry(0, 20) + bytes{0} + volume_entry(1, 21) + bytes{0}, 20, 21},
        {"no zero at the end", volume_entry(0, 20) + bytes{0} + volume_entry(1, 21), 20, 21},
        {"an entry cut short", volume_entry(0, 20) + bytes{0} + volume_entry(1, 21) + bytes{0xE2, 0x40}, 20, 21},
        {"the cut entry is dropped whole", volume_entry(0, 20) + bytes{0} + bytes{0xC1, 22, 4}, 20, 0},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        vrk_song song;
        song.order = {0, 1};
        song.patterns = {c.data, marked_pattern(1)};
        start(song);
        next_row();
        next_row();
        EXPECT_EQ(mix_channels[0].volume, c.volume0);
        EXPECT_EQ(mix_channels[1].volume, c.volume1);
        EXPECT_EQ(mix_channels[2].volume, 0);
        EXPECT_EQ(mix_channels[2].fx_flags, 0);
        for (int r = 2; r < 64; ++r) next_row();
        EXPECT_EQ(mix_channels[0].volume, c.volume0);
        // Still in entry 0 after 64 rows: the end of the data does not end the pattern early.
        EXPECT_EQ(order_pos, 0);
        next_row();
        EXPECT_EQ(pattern_now(), 1);
    }
}

// Such entries must still be read to their full length, or the one for channel 3 behind them would
// be misread. Cutting the number to four bits would be wrong too: 17 would play on channel 1 and
// 31 on channel 15.
TEST_F(seq_test, entries_for_channels_16_to_31_touch_no_channel) {
    const bytes wide = full_entry(17, 0x40, 1, 50, 4, 0x20) + full_entry(31, 0x40, 1, 50, 8, 0x44) +
                       note_entry(16, 0x30, 1) + volume_effect(20, 9, 1, 4);
    start(one_pattern({wide + volume_entry(3, 7)}));
    next_row();
    for (int k = 0; k < 16; ++k) {
        SCOPED_TRACE(k);
        mix_channel expect;
        // memcmp also compares padding bytes, so the expected record is cleared as raw memory and
        // not by an initializer.
        std::memset(&expect, 0, sizeof expect);
        if (k == 3) expect.volume = 7;
        EXPECT_EQ(std::memcmp(&mix_channels[k], &expect, sizeof expect), 0);
    }
    EXPECT_EQ(song_speed, 4);  // its speed still acts
}

}  // namespace
