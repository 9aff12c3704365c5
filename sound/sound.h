// Sound: the primary buffer and its block pump, the mixer and the sound
// effects, the music module and its sequencer.
//
// Threads: snd_init, mix_init, vrk_load and song_start (with the first
// block) run on the main thread before the frame clock starts. From then on
// snd_pump, mix_block, seq_tick and snd_write_block run only on the timer
// thread, one tick at a time; sfx_start runs on the main thread and shares
// the channel records with the mixer under mix_lock.
#pragma once

#include <cstdint>
#include <mutex>

#include "platform/platform.h"

// ---- device and pump (device.cpp) ------------------------------------------
extern uint32_t snd_buffer;       // nonzero while the primary buffer exists
extern uint32_t snd_buffer_size;  // the primary buffer's bytes
extern uint32_t snd_block_pos;    // where the block being rendered goes
extern uint32_t snd_last_pos;     // snd_block_pos of the last block the pump rendered

constexpr uint32_t SND_BLOCK = 1024;  // bytes (and samples) of one block

// Called by WinMain. 1 when the primary buffer is playing, 0 on failure.
int32_t snd_init(uint32_t* buffer_out, plat_window window);
// Called by timer_tick on every tick while sound is on.
void snd_pump();
// Called by mix_block at the end of every block: converts mix_buffer through
// out_table and writes it at snd_block_pos. The buffer call's result.
int32_t snd_write_block();
// Called by mix_tables: out_table from mix_gain, the output stage's rule.
void snd_build_out_table();

// ---- mixer and sound effects (mixer.cpp) ------------------------------------
// One channel, shared by the mixer (which reads the first group and moves
// smp_pos and frac) and the sequencer (which owns the rest).
struct mix_channel {
    uint32_t smp_pos;      // byte offset from smp_ptr of the next sample byte
    uint32_t row_pos;      // smp_pos when the current row began
    uint32_t smp_len;      // sample bytes; one-shot play stops here
    uint32_t loop_start;   // where the loop begins
    uint32_t loop_len;     // 3 or more: loops; less: plays once
    uint32_t pitch_base;   // step = pitch_base / period
    const uint8_t* smp_ptr;  // the sample data; null: nothing to play
    uint16_t step;         // 8.8 advance per output sample
    uint16_t period;
    uint16_t row_period;   // period when the current row began
    uint16_t vib_period;   // period with the vibrato offset
    uint16_t slide_unit;   // the instrument's scale for slide parameters
    uint16_t target_period;  // where tone portamento heads
    uint16_t porta_speed;
    int16_t vol_slide;
    uint8_t frac;          // fraction of the sample position, 1/256
    uint8_t volume;        // 0..64
    uint8_t fx_flags;      // per-tick effects of the current row
    int8_t period_down;
    int8_t period_up;
    uint8_t vib_phase;
    uint8_t vib_speed;
    uint8_t vib_depth;
};

// An instrument of the music module.
struct smp_header {
    uint32_t length;       // sample bytes
    uint32_t loop_start;
    uint32_t loop_end;
    const uint8_t* smp_data;
    uint16_t c_freq;       // the rate at which C of octave 4 plays the sample
    uint8_t volume;        // default volume 0..64
};

constexpr uint8_t MIX_CHANNELS = 16;
constexpr uint8_t VRK_INSTRUMENTS = 64;

extern mix_channel* mix_channels;  // channel_count records, from mix_init
extern smp_header* smp_table;      // 64 instruments, from mix_init
extern int8_t (*vol_table)[256];   // 65 rows: ((b - 128) * v) / 64, floored
extern int16_t* mix_buffer;        // a block's mix values; 1024 is silence
extern uint8_t* out_table;         // mix value 0..2047 -> output byte
extern uint8_t mix_gain;           // output stage amplification, 24
extern uint8_t master_volume;      // 0..64, channels 0 to 13 only
extern uint8_t channel_count;      // 16
extern uint16_t mix_rate;          // output samples per second
extern uint32_t tick_rest;         // samples of the tick in progress not yet mixed
// Held by mix_block over a block's rendering and by sfx_start over its
// changes, so that a channel is never mixed from a half-changed record.
extern std::mutex mix_lock;

// Called by WinMain once the device is up. False (after its box) when the
// mixer's buffers cannot be had; the game then runs silent.
bool mix_init(uint32_t rate);
// Called by song_start: builds vol_table and out_table.
void mix_tables();
// Called by snd_pump, and once by song_start: renders one block and writes it.
void mix_block();
// Used by mix_block: add n samples of channel k at the write position.
void mix_add(uint8_t k, uint32_t n);
void mix_add_direct(uint8_t k, uint32_t n);
// Called by the behaviours: plays the archive entry on a mixer channel.
void sfx_start(const char* name, uint16_t channel, uint32_t length);
// Called by sound_reset: no mixer, as before mix_init.
void mix_reset();

// ---- music module (vrk.cpp) -------------------------------------------------
extern const uint8_t* pattern_table[128];  // packed rows, or null
extern uint16_t pattern_size[128];         // bytes of each pattern
extern uint8_t order_list[128];            // patterns in playing order; 254/255 end

// The largest "output.vrk" that vrk_load reads: far above any tune.
constexpr uint32_t VRK_MAX_FILE = 16u << 20;

// Called by WinMain with "output.vrk". Ends the process on a damaged file.
void vrk_load(const char* name);
// Called by sound_reset: no module loaded.
void vrk_reset();

// ---- sequencer (seq.cpp) ----------------------------------------------------
extern uint8_t song_tempo;     // 132 until the module or effect 1 sets it
extern uint8_t song_speed;     // ticks per row, 6 until set
extern uint16_t tick_samples;  // output samples per tick, read by mix_block
extern uint8_t tick_counter;   // ticks left until the next row
extern uint8_t row_count;      // rows decoded in this pattern; 64 moves on
extern uint8_t order_pos;      // the order_list entry being played
extern const uint8_t* row_ptr; // next byte of the pattern being played
extern const uint8_t* row_end; // end of that pattern's bytes
extern uint32_t pitch_base_table[VRK_INSTRUMENTS];  // per instrument, from song_start

// Octave 0 periods of C to B; octave n is shifted right by n.
extern const uint16_t period_table[12];
// A half sine, 0 to 255 and back.
extern const uint8_t vibrato_table[32];
constexpr uint16_t PERIOD_MIN = 344;    // the highest pitch slides reach
constexpr uint16_t PERIOD_MAX = 27392;  // C of octave 0, the lowest

// Called by WinMain after vrk_load: resets the channels, builds the tables
// and renders the first block.
void song_start();
// Called by mix_block at the first sample of every tick.
void seq_tick();
// Used by seq_tick: the first tick of a row, the row's entries, and the
// running effects of one channel on the other ticks.
void row_advance();
void row_decode();
void tick_effects(uint8_t channel);
// Called by sound_reset.
void seq_reset();

// Puts every sound module back to its start-up state.
void sound_reset();
