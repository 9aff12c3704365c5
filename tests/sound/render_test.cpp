// SPDX-License-Identifier: GPL-2.0-or-later
// Whole renders: the sequencer on the mixer, block after block, as the game
// writes them; the game playing "output.vrk"; and tav-render.

#include <filesystem>
#include <set>

#include "tests/support/process.h"
#include "tests/support/vrk_fixture.h"

namespace {

class render_test : public music_test {
protected:
    // The bytes of `blocks` blocks: the song's start, then mix_block.
    bytes render(const vrk_song& song, uint32_t blocks) {
        sim_clear_audio();
        start(song);
        for (uint32_t b = 1; b < blocks; ++b) mix_block();
        return sim_audio();
    }
    // The output byte of a channel at volume v playing sample byte b.
    static uint8_t level(uint8_t v, uint8_t b) { return out_table[1024 + vol_table[v][b]]; }
};

// A square wave of 100 bytes a period, looped over its 4000 bytes.
const vrk_instrument square{square_sample(4000, 50), 0, 4000, 8363, 64};
// A constant level, looped.
const vrk_instrument steady{square_sample(1000, 0), 0, 1000, 8363, 64};

vrk_song song_of(const vrk_instrument& ins, const std::vector<bytes>& rows) {
    vrk_song song;
    song.instruments = {ins};
    song.patterns = {pattern_rows(rows)};
    return song;
}

// Where the output changes value.
std::vector<uint32_t> changes(const bytes& audio) {
    std::vector<uint32_t> at;
    for (uint32_t i = 1; i < audio.size(); ++i) {
        if (audio[i] != audio[i - 1]) at.push_back(i);
    }
    return at;
}

TEST_F(render_test, silence_until_sample_4240_then_the_tone_at_its_step) {
    const bytes audio = render(song_of(square, {note_entry(0, 0x40, 1)}), 30);
    ASSERT_EQ(audio.size(), 30u * 1024);
    for (uint32_t s = 0; s < 4240; ++s) ASSERT_EQ(audio[s], 127) << s;
    // Step 48: the channel is at byte (k * 48) / 256 after k samples.
    for (uint32_t s = 4240; s < audio.size(); ++s) {
        const uint32_t at = (((s - 4240) * 48) >> 8) % 4000;
        const uint8_t byte = (at / 50) % 2 == 0 ? 228 : 28;
        ASSERT_EQ(audio[s], level(64, byte)) << s;
    }
}

TEST_F(render_test, effects_change_the_sound_where_their_ticks_begin) {
    // A slide of -4 a tick from the second tick of the row; the row's
    // tempo 125 makes the ticks after the first 882 samples long.
    const bytes audio = render(
        song_of(steady, {full_entry(0, 0x40, 1, 64, 4, 0x04) + effect_entry(1, 1, 125)}), 12);
    const std::vector<uint32_t> expect = {4240, 5088, 5970, 6852, 7734, 8616};
    EXPECT_EQ(changes(audio), expect);
    const uint8_t volumes[] = {64, 60, 56, 52, 48, 44};
    for (size_t i = 0; i < expect.size(); ++i) EXPECT_EQ(audio[expect[i]], level(volumes[i], 228));
}

TEST_F(render_test, a_cut_note_keeps_silent_until_the_next_note) {
    // Speed 3: rows at 1696, 4240 and 6784.
    vrk_song song = song_of(steady, {note_entry(0, 0x40, 1), note_entry(0, 254, 0),
                                     note_entry(0, 0x30, 1)});
    song.speed = 3;
    const bytes audio = render(song, 8);
    EXPECT_EQ(changes(audio), (std::vector<uint32_t>{1696, 4240, 6784}));
    EXPECT_EQ(audio[6784], level(64, 228));
}

TEST_F(render_test, the_game_plays_output_vrk) {
    write_file("output.vrk", build_module(song_of(square, {note_entry(0, 0x40, 1)})));
    install(minimal_game());
    sim_set_frame_limit(40);
    EXPECT_EQ(sim_run(), 0);
    EXPECT_TRUE(sim_boxes().empty());
    const bytes& audio = sim_audio();
    ASSERT_GT(audio.size(), 20000u);
    for (uint32_t s = 0; s < 4240; ++s) ASSERT_EQ(audio[s], 127) << s;
    for (uint32_t s = 4240; s < audio.size(); ++s) {
        const uint32_t at = (((s - 4240) * 48) >> 8) % 4000;
        ASSERT_EQ(audio[s], level(64, (at / 50) % 2 == 0 ? 228 : 28)) << s;
    }

    // tav-headless plays the same.
    const process_result r =
        run_command(shell_quote(TAV_HEADLESS) + " --frames 40 --audio game.wav");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const bytes wav = read_file("game.wav");
    ASSERT_GT(wav.size(), 44u);
    EXPECT_TRUE(bytes(wav.begin() + 44, wav.end()) == audio);
}

// A sample offset that lies past the sample: one-shot play has nothing
// left to play, looped play comes back into the loop as far past its end
// as the offset lay. The sample has three levels, so the output shows
// where it reads: 228 below 450, 178 from 450 to 699, 28 above.
TEST_F(render_test, a_sample_offset_past_the_end_stays_inside_the_sample) {
    bytes data(1000, 28);
    for (uint32_t i = 0; i < 700; ++i) data[i] = i < 450 ? 228 : 178;
    struct run {
        uint32_t samples;
        uint8_t byte;  // 128: silence
    };
    struct tcase {
        const char* what;
        uint32_t loop_start, loop_end;
        uint8_t x;
        std::vector<run> runs;  // from the row at 4240 on
    } cases[] = {
        {"one-shot, past the end", 0, 0, 0x10, {{4000, 128}}},
        {"one-shot, inside", 0, 0, 0x01, {{194, 228}, {250, 178}, {300, 28}, {3000, 128}}},
        // 8192 lies 7492 past the loop's end: 14 loops of 500 back, at 692.
        {"looped, far past the end", 200, 700, 0x20,
         {{8, 178}, {250, 228}, {250, 178}, {250, 228}, {250, 178}}},
        // A loop cut at the sample's end, 200 to 1000: 65280 comes back to 480.
        {"looped, past the end of the data", 200, 5000, 0xFF,
         {{220, 178}, {300, 28}, {250, 228}, {250, 178}, {300, 28}}},
        {"looped, inside", 200, 700, 0x01, {{194, 228}, {250, 178}, {250, 228}}},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        const vrk_instrument ins{data, c.loop_start, c.loop_end, 44100, 64};
        const bytes audio = render(song_of(ins, {full_entry(0, 0x40, 1, 64, 15, c.x)}), 10);
        for (uint32_t s = 0; s < 4240; ++s) ASSERT_EQ(audio[s], 127) << s;
        uint32_t s = 4240;
        for (const run& r : c.runs) {
            const uint8_t expect = r.byte == 128 ? 127 : level(64, r.byte);
            for (uint32_t i = 0; i < r.samples; ++i, ++s) ASSERT_EQ(audio[s], expect) << s;
        }
    }
}

// ---- tav-render ---------------------------------------------------------------

process_result tav_render(const std::string& args) {
    return run_command(shell_quote(TAV_RENDER) + " " + args);
}

// A module that uses everything at once, and plays longer than one pass of
// its order list.
vrk_song busy_song() {
    vrk_song song;
    song.order = {0, 1, 0};
    song.speed = 4;
    song.instruments = {square, steady, {square_sample(3000, 7), 1000, 2500, 16000, 40}};
    song.patterns = {
        pattern_rows({full_entry(0, 0x40, 1, 50, 8, 0x46) + note_entry(1, 0x33, 3),
                      effect_entry(0, 4, 0x02) + note_entry(2, 0x47, 2),
                      note_effect_entry(1, 0x36, 7, 8),
                      effect_entry(2, 5, 3) + effect_entry(3, 1, 140),
                      {}, effect_entry(2, 6, 6), effect_entry(0, 15, 4)}),
        pattern_rows({note_entry(0, 0x50, 3), effect_entry(0, 4, 0xF1), {}, {},
                      effect_entry(1, 3, 0)}),
    };
    return song;
}

TEST_F(render_test, tav_render_writes_the_blocks_the_game_writes) {
    const bytes module = build_module(busy_song());
    write_file("busy.vrk", module);
    const bytes expect = render(busy_song(), 300);

    process_result r = tav_render("busy.vrk --blocks 300 -o busy.raw");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(r.output, "");  // no progress line when not on a terminal
    EXPECT_TRUE(read_file("busy.raw") == expect);

    r = tav_render("--blocks 300 busy.vrk -o busy.wav");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const bytes wav = read_file("busy.wav");
    ASSERT_EQ(wav.size(), 44 + expect.size());
    bytes header;
    put_str(header, "RIFF", 4);
    put_u32(header, 36 + 300 * 1024);
    put_str(header, "WAVEfmt ", 8);
    put_u32(header, 16);
    put_u16(header, 1);
    put_u16(header, 1);
    put_u32(header, 44100);
    put_u32(header, 44100);
    put_u16(header, 1);
    put_u16(header, 8);
    put_str(header, "data", 4);
    put_u32(header, 300 * 1024);
    EXPECT_TRUE(bytes(wav.begin(), wav.begin() + 44) == header);
    EXPECT_TRUE(bytes(wav.begin() + 44, wav.end()) == expect);
    std::set<uint8_t> values(expect.begin(), expect.end());
    EXPECT_GT(values.size(), 20u);  // it is music, not silence
}

// Progress only for long renders, and only on a terminal.
TEST_F(render_test, tav_render_shows_progress_on_a_terminal) {
    if (run_command("command -v script").exit_code != 0) GTEST_SKIP() << "script missing";
    // A chroot or a container without /dev/pts gives no pseudo-terminal.
    const process_result pty = run_command("script -qec true /dev/null");
    if (pty.exit_code != 0) {
        GTEST_SKIP() << "no pseudo-terminal can be made here: " << pty.output;
    }
    write_file("s.vrk", silent_module());
    auto on_terminal = [](const std::string& blocks) {
        return run_command("script -qec " +
                           shell_quote(shell_quote(TAV_RENDER) + " s.vrk --blocks " + blocks +
                                       " -o s.raw 2>&1") +
                           " /dev/null");
    };
    process_result r = on_terminal("2100");
    EXPECT_EQ(r.exit_code, 0);
    // The line ends once the render is done (the terminal makes the
    // newline \r\n), so that the shell's prompt starts on a line of its own.
    const std::string last = "\rtav-render: block 2100 of 2100\r\n";
    ASSERT_GE(r.output.size(), last.size()) << r.output;
    EXPECT_EQ(r.output.substr(r.output.size() - last.size()), last) << r.output;
    r = on_terminal("100");
    EXPECT_EQ(r.output.find("tav-render"), std::string::npos) << r.output;
    EXPECT_EQ(read_file("s.raw").size(), 100u * 1024);
}

TEST_F(render_test, tav_render_ends_a_damaged_module_as_the_game_does) {
    struct tcase {
        const char* what;
        bytes file;  // none: no file at all
        std::string output;
        int code;
    } cases[] = {
        {"missing", {}, "box: Erreur: ! cannot read in.vrk\n", 3},
        {"bad signature", {'V', 'R', 'K', '!', 0, 0}, "box: Erreur: ! bad VRK signature\n", 2},
        {"unknown chunk", vrk_signature() + bytes{'B', 90, 'Z', 1, 0, 0},
         "? Z: box: Erreur:  unknown chunk type\n", 3},
        {"cut in a chunk", vrk_signature() + bytes{'P', 3, 10, 0, 1, 2},
         "box: Erreur: ! in.vrk ends inside a chunk\n", 3},
        {"no end", vrk_signature() + bytes{'S', 3}, "box: Erreur: ! in.vrk ends before its end header\n", 3},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("in.vrk");
        if (!c.file.empty()) write_file("in.vrk", c.file);
        const process_result r = tav_render("in.vrk --blocks 10 -o out.wav");
        EXPECT_EQ(r.exit_code, c.code);
        EXPECT_EQ(r.output, c.output);
        EXPECT_FALSE(std::filesystem::exists("out.wav"));
    }
    EXPECT_EQ(tav_render("in.vrk --blocks 0 -o out.wav").exit_code, 2);
    EXPECT_EQ(tav_render("in.vrk -o out.wav").exit_code, 2);
    EXPECT_EQ(tav_render("in.vrk --blocks 3").exit_code, 2);
}

// Every choice for a damaged module at once: it plays, the same on every
// run, and (under the sanitizers) reads nothing outside its buffers.
TEST_F(render_test, tav_render_plays_a_damaged_module_to_the_end) {
    vrk_song song;
    song.tempo = 2;  // ticks of a whole second
    song.order = {9, 200, 0, 1};
    song.instruments = {{square_sample(500, 20), 400, 90000, 8363, 64},   // loop past the end
                        {square_sample(500, 20), 300, 100, 30000, 64}};  // loop ending before it starts
    song.patterns = {
        pattern_rows({note_entry(0, 0x40, 1) + note_entry(1, 0x8B, 2) + effect_entry(1, 15, 255),
                      note_entry(0, 0x4C, 66) + full_entry(25, 0x40, 1, 64, 1, 50),
                      effect_entry(0, 6, 255) + effect_entry(1, 5, 255) + effect_entry(2, 7, 9),
                      effect_entry(0, 2, 254)}),
        bytes{0x21, 0x40, 0x01, 0x00, 0xE2, 0x40, 0x02, 0x30},  // cut in an entry
    };
    song.speed = 3;
    write_file("damaged.vrk", build_module(song));
    const process_result r = tav_render("damaged.vrk --blocks 2000 -o a.raw");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    ASSERT_EQ(tav_render("damaged.vrk --blocks 2000 -o b.raw").exit_code, 0);
    const bytes a = read_file("a.raw");
    EXPECT_EQ(a.size(), 2000u * 1024);
    EXPECT_TRUE(a == read_file("b.raw"));
}

}  // namespace
