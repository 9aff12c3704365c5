// SPDX-License-Identifier: GPL-2.0-or-later
// The music module's score: what a score turns into, that a dump builds the
// same bytes again, and how faults are reported.

#include "tests/support/harness.h"
#include "tests/support/process.h"
#include "tools/vrk.h"

namespace {

using namespace tool;

// Checks the music module's tools: a score parsed into chunks, the chunks encoded to a file, and
// the way back by decoding and dumping. One hand-computed file pins down the byte layout. The
// other good cases rest on a round trip, where a module is encoded, decoded, dumped as a score,
// parsed and encoded again, and the two files must be equal. That holds for odd and random modules
// too, so a dump may not tidy up anything it finds. The fault tables fix the text and position of
// each error, and the last test repeats build and dump through the command line.
std::string as_text(const bytes& b) { return std::string(b.begin(), b.end()); }

// Uses EXPECT because the ASSERT macros of GoogleTest return without a value and so need a void
// function. After a failed parse the caller still gets a module, in whatever state the parser left
// it.
vrk_module parse(const std::string& score) {
    vrk_module m;
    tool_error err;
    EXPECT_TRUE(vrk_parse_score(score, "s", &m, &err)) << error_text(err);
    return m;
}

// The channels line names the columns, here channel 3 first and then channel 0, and the cells keep
// that order in the file. Rows 1 and 3 to 62 are not written and come out empty.
const char small_score[] =
    "tempo 125\n"
    "speed 3\n"
    "order main 255\n"
    "instrument 2 beep   # rows name it 2: its chunk is instrument 1\n"
    "  volume 40\n"
    "  cfreq 8363\n"
    "  loop 1 5\n"
    "  data 80 90 A0 90 80 70\n"
    "pattern main\n"
    "  channels 3 0\n"
    "  00 | F-4 02 48 40F | C#5 .. .. ...\n"
    "  02 | ^^^ .. .. ... | ... 02 .. 803\n"
    "  63 | ... .. .. ... | ... .. .. 300\n";

TEST(vrk_tool, a_score_becomes_the_chunks_the_game_reads) {
    const std::string file = vrk_encode(parse(small_score));
    // The signature is followed by chunks of a tag and an argument byte. For 'O' the argument is
    // the number of entries: 'main' has become pattern number 0, and 255 stays as written.
    bytes expect = {'V', 'R', 'K', 0, 'B', 125, 'S', 3, 'O', 2, 0, 255, 'I', 1};
    put_u32(expect, 6);  // length
    put_u32(expect, 1);  // loop start
    put_u32(expect, 5);  // loop end
    put_u32(expect, 0);
    put_u16(expect, 8363);
    expect.resize(expect.size() + 14, 0);
    // The volume sits at byte 32 of the record: four 32-bit words, the 16-bit cfreq and 14 zero
    // bytes come before it. Three more zeros make 36 bytes, and then the samples follow.
    expect.push_back(40);
    expect.resize(expect.size() + 3, 0);
    for (uint8_t b : {0x80, 0x90, 0xA0, 0x90, 0x80, 0x70}) expect.push_back(b);
    // The pattern: the cells in column order, then an empty row each.
    bytes rows = {0xE3, 0x45, 0x02, 0x30, 0x04, 0x0F, 0x20, 0x51, 0x00, 0x00,  // row 0
                  0x00,                                                    // row 1
                  0x23, 0xFE, 0x00, 0xA0, 0x00, 0x02, 0x08, 0x03, 0x00};   // row 2
    // In each entry above, the low five bits of the first byte are the channel; 0x20 announces
    // note and instrument, 0x40 a volume and 0x80 an effect with its parameter. So 0xE3 is channel
    // 3 with everything: F-4 is 0x45 (octave 4, semitone 5), instrument 2, volume 48 as 0x30,
    // effect 4 with 0x0F. A cell with an instrument but no note writes note 0, and ^^^ is 0xFE. A
    // zero byte ends the row.
    rows.resize(rows.size() + 60, 0);                                      // rows 3 to 62
    // Channel 3 is wholly empty in row 63, so it gets no entry; channel 0 carries only its effect.
    for (uint8_t b : {0x80, 0x03, 0x00, 0x00}) rows.push_back(b);          // row 63
    expect.push_back('P');
    expect.push_back(0);
    // The row data takes 10 + 1 + 9 + 60 + 4 = 84 bytes. This size covers the rows alone, without
    // the tag, the argument or itself.
    put_u16(expect, static_cast<uint16_t>(rows.size()));
    expect.insert(expect.end(), rows.begin(), rows.end());
    // A header of two zero bytes ends the module.
    expect.push_back(0);
    expect.push_back(0);
    EXPECT_EQ(file, as_text(expect));
}

TEST(vrk_tool, a_dump_builds_the_same_bytes_whatever_the_module_holds) {
    // What no score of ours writes: rows out of channel order, an entry on
    // channel 20, an entry with no fields, notes the game ignores, an effect
    // above 15, a pattern that is not 64 rows, a chunk header 0 5, a
    // record's unread bytes, an empty instrument, bytes after the end.
    bytes odd_rows = {0xE5, 0x96, 0x41, 0x70, 0x1F, 0x01, 0xE1, 0x4C, 0x00, 0x00, 0x00, 0x00, 0x00,
                      0x03, 0x34, 0x40, 0x00, 0x00,  // a bare channel 3, then 20
                      0x00};
    // The bytes above make three rows: one with channels 5 and 1, one with channels 3 and 20, and
    // an empty one. With 61 more zeros the pattern has its full 64 rows and is 80 bytes long.
    odd_rows.resize(odd_rows.size() + 61, 0);
    vrk_module m;
    m.chunks.push_back({'S', 4, {}});
    // Only 0 0 ends a module; a zero tag with another argument is an ordinary chunk without a
    // payload, and the dump has to keep it.
    m.chunks.push_back({0, 5, {}});
    bytes record(VRK_RECORD, 0);
    // The record begins with the sample length, so this 2 must agree with the two bytes appended
    // below.
    record[0] = 2;
    record[13] = 0xAB;
    record[33] = 0xCD;
    record.push_back(0x10);
    record.push_back(0xF0);
    m.chunks.push_back({'I', 63, record});
    m.chunks.push_back({'I', 0, bytes(VRK_RECORD, 0)});
    // The low byte of the size is enough because the data is 80 bytes; past 255 the zero after it
    // would be wrong.
    bytes p = {static_cast<uint8_t>(odd_rows.size()), 0};
    p.insert(p.end(), odd_rows.begin(), odd_rows.end());
    m.chunks.push_back({'P', 9, p});
    // This repeats pattern number 9, while a score refuses two patterns of one name. The dump has
    // to tell the two apart and still give both the same number.
    m.chunks.push_back({'P', 9, {3, 0, 0x81, 0x01, 0x00}});  // cut short
    // Patterns 200 and 254 do not exist in this module, so the dump must be able to write order
    // entries that name no pattern.
    m.chunks.push_back({'O', 3, {9, 200, 254}});
    m.chunks.push_back({'B', 200, {}});
    m.tail = {1, 2, 3};
    const std::string file = vrk_encode(m);

    vrk_module decoded;
    tool_error err;
    ASSERT_TRUE(vrk_decode(file, "m", &decoded, &err)) << error_text(err);
    const std::string score = vrk_dump(decoded);
    vrk_module again;
    ASSERT_TRUE(vrk_parse_score(score, "dump", &again, &err)) << error_text(err) << "\n" << score;
    // Compares with == inside EXPECT_TRUE, so a failure prints the score and not two strings of
    // binary data.
    EXPECT_TRUE(vrk_encode(again) == file) << score;

    // And our own kind of score comes back in cells.
    const std::string ours = vrk_dump(parse(small_score));
    // The module stores numbers only, so the name 'main' is lost and the dump calls the pattern
    // p00. The cells come back exactly as they were written, channel order included.
    EXPECT_NE(ours.find("  00 | F-4 02 48 40F | C#5 .. .. ...\n"), std::string::npos) << ours;
    EXPECT_NE(ours.find("order p00 255\n"), std::string::npos) << ours;
    ASSERT_TRUE(vrk_parse_score(ours, "dump", &again, &err)) << error_text(err);
    // The texts differ in their names, so the comparison is between the encoded files.
    EXPECT_EQ(vrk_encode(again), vrk_encode(parse(small_score)));
}

// Modules of random chunks, their payloads random bytes of the right
// shape: pattern data that may or may not be 64 rows, any notes, channels
// and effects. Every one comes back byte for byte through its score.
TEST(vrk_tool, random_modules_come_back_through_their_score) {
    // The fixed seed gives the same 300 modules on every run, so a round that fails will fail
    // again. Adding, removing or moving a call to next changes all the modules after it.
    uint32_t seed = 12345;
    const auto next = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        // Takes the high half of the state, since the low bits of such a generator repeat after
        // very few steps.
        return (seed >> 16) % n;
    };
    for (int round = 0; round < 300; ++round) {
        vrk_module m;
        const uint32_t chunks = next(8);
        for (uint32_t k = 0; k < chunks; ++k) {
            vrk_chunk c;
            const char tags[] = {'B', 'S', 'O', 'I', 'P', 0};
            c.tag = static_cast<uint8_t>(tags[next(6)]);
            c.arg = static_cast<uint8_t>(next(256));
            // A chunk 0 0 would be read as the end of the module, and the chunks after it as its
            // tail.
            if (c.tag == 0 && c.arg == 0) c.arg = 1;
            if (c.tag == 'O') {
                // The argument of 'O' is its entry count, so the payload must have exactly that
                // many bytes.
                for (uint32_t i = 0; i < c.arg; ++i) c.payload.push_back(static_cast<uint8_t>(next(256)));
            } else if (c.tag == 'I') {
                const uint32_t length = next(40);
                c.payload.assign(VRK_RECORD, 0);
                for (uint8_t& b : c.payload) b = next(4) ? 0 : static_cast<uint8_t>(next(256));
                // Done after the random fill, which has also touched the first four bytes. They
                // must hold the true sample length, at most 39, or the reader would look for the
                // next chunk in the wrong place.
                for (int i = 0; i < 4; ++i) c.payload[i] = static_cast<uint8_t>(i ? 0 : length);
                for (uint32_t i = 0; i < length; ++i) c.payload.push_back(static_cast<uint8_t>(next(256)));
            } else if (c.tag == 'P') {
                // Mostly well-formed rows: entries with random flags, then a
                // zero; now and then raw noise.
                std::vector<uint8_t> data;
                const bool noise = next(5) == 0;
                for (uint32_t r = 0; r < (noise ? 0u : 64u); ++r) {
                    const uint32_t entries = next(3);
                    for (uint32_t e = 0; e < entries; ++e) {
                        // Setting the lowest bit keeps the control byte from being zero, which
                        // would end the row early. It also means that only odd channels occur
                        // here.
                        const uint8_t control = static_cast<uint8_t>(next(256) | 1);
                        data.push_back(control);
                        // Gives each flag the bytes it announces: control 0xA1 is channel 1 with
                        // note, instrument, effect and parameter, so four bytes follow.
                        const uint32_t more = (control & 32 ? 2 : 0) + (control & 64 ? 1 : 0) + (control & 128 ? 2 : 0);
                        for (uint32_t b = 0; b < more; ++b) data.push_back(static_cast<uint8_t>(next(256)));
                    }
                    data.push_back(0);
                }
                // Noise takes the place of the 64 rows, with 0 to 39 bytes that need not end on a
                // row boundary.
                for (uint32_t i = noise ? next(40) : 0; i > 0; --i) data.push_back(static_cast<uint8_t>(next(256)));
                // Both size bytes are needed: 64 rows of two full entries are 64 * 13 = 832 bytes.
                c.payload = {static_cast<uint8_t>(data.size()), static_cast<uint8_t>(data.size() >> 8)};
                c.payload.insert(c.payload.end(), data.begin(), data.end());
            }
            m.chunks.push_back(c);
        }
        // Up to two bytes after the end header, which must also survive the round trip.
        for (uint32_t i = next(3); i > 0; --i) m.tail.push_back(static_cast<uint8_t>(next(256)));
        const std::string file = vrk_encode(m);
        vrk_module decoded, again;
        tool_error err;
        ASSERT_TRUE(vrk_decode(file, "m", &decoded, &err)) << error_text(err);
        const std::string score = vrk_dump(decoded);
        ASSERT_TRUE(vrk_parse_score(score, "dump", &again, &err)) << error_text(err) << "\n" << score;
        // An ASSERT, so the test stops at the first bad round and prints its score instead of
        // going through the rest.
        ASSERT_TRUE(vrk_encode(again) == file) << "round " << round << "\n" << score;
    }
}

TEST(vrk_tool, faults_name_their_line) {
    struct row {
        std::string text;
        std::string message;
    };
    const std::string inst = "instrument 1 a\n  data 80\n";
    const std::string pat = "pattern p\n  channels 0 1\n";
    const row rows[] = {
        {"hello\n", "s:1: 'hello' outside an instrument or a pattern: a score has tempo, speed, order, "
                    "instrument, pattern, empty and tail"},
        {"tempo 300\n", "s:1: tempo takes 0 to 255"},
        {"order\n", "s:1: order takes 1 to 255 patterns"},
        {"order x\n", "s:1: the order names 'x', which is no pattern of the score"},
        {"instrument 65x a\n", "s:1: an instrument is 'instrument NUMBER NAME', NUMBER 1 to 64"},
        {"instrument 1 9a\n", "s:1: the name '9a' must begin with a letter"},
        {inst + "instrument 2 a\n", "s:3: instrument a is given twice"},
        {"instrument 1 a\n  data 80 1\n", "s:2: data takes bytes in hexadecimal, 00 to FF"},
        {"instrument 1 a\n  data 80\n  osc sine\n",
         "s:3: 'osc' in an instrument given as data: it takes volume, cfreq, loop, unread and data"},
        {"instrument 1 a\n  volume 70\n  length 100\n  osc sine\n", "s:2: volume takes 0 to 64"},
        {"instrument 1 a\n  cfreq 0\n  length 100\n  osc sine\n", "s:2: cfreq takes 1 to 65535"},
        {"instrument 1 a\n  length 100\n  osc sine freq=zz\n", "s:3: freq: 'zz' is not a number"},
        {"instrument 1 a\n  osc sine\n", "s:1: no length: say how long the sound is (length 6615)"},
        {"pattern p\n  00 | ... .. .. ...\n", "s:2: a pattern's rows need its channels line first"},
        {"pattern p\n  channels 0 0\n", "s:2: channel 0 is given twice"},
        {"pattern p\n  channels 32\n", "s:2: a channel is 0 to 15 (31 at most)"},
        {pat + "  64 | ... .. .. ... | ... .. .. ...\n", "s:3: '64': a row begins with its number, 00 to 63"},
        {pat + "  05 | ... .. .. ... | ... .. .. ...\n  04 | ... .. .. ... | ... .. .. ...\n",
         "s:4: row 04 comes after row 5"},
        {pat + "  00 | ... .. .. ...\n", "s:3: row 00 has 1 cells for 2 channels"},
        {pat + "  00 | H-4 .. .. ... | ... .. .. ...\n",
         "s:3: 'H-4' is not a note: C-4, C#4 ... B-8, ^^^ (cut), --- or ..."},
        {pat + "  00 | C-9 .. .. ... | ... .. .. ...\n",
         "s:3: 'C-9' is not a note: C-4, C#4 ... B-8, ^^^ (cut), --- or ..."},
        {pat + "  00 | C-4 x1 .. ... | ... .. .. ...\n", "s:3: 'x1' is not an instrument: 1 to 64, or .."},
        {pat + "  00 | C-4 01 999 ... | ... .. .. ...\n", "s:3: '999' is not a volume: 0 to 64, or .."},
        {pat + "  00 | C-4 01 .. 4G | ... .. .. ...\n",
         "s:3: '4G' is not an effect: a hexadecimal digit and a parameter (40F), or ..."},
        {pat + "  00 | C-4 01 ... | ... .. .. ...\n",
         "s:3: a cell is NOTE INSTRUMENT VOLUME EFFECT ('... .. .. ...' when empty), not 'C-4 01 ...'"},
        {"pattern p\n  channels 0\n  00 raw 8\n", "s:3: raw takes the row's bytes in hexadecimal"},
        {"pattern p 3\npattern p\n", "s:2: pattern p is given twice"},
    };
    // A fault that belongs to a whole instrument, such as a missing length, is reported at the
    // line that opens the instrument.
    for (const row& r : rows) {
        vrk_module m;
        tool_error err;
        EXPECT_FALSE(vrk_parse_score(r.text, "s", &m, &err)) << r.text;
        EXPECT_EQ(error_text(err), r.message) << r.text;
    }
    // A damaged module, for dump.
    const row files[] = {
        {"VRK", "f: not a module: it does not begin with \"VRK\" and a zero byte"},
        {std::string("VRK\0B", 5), "f: byte 4: the file ends inside a chunk header (no end header 0 0)"},
        {std::string("VRK\0X\0", 6), "f: byte 4: unknown chunk tag 88 (the game stops there)"},
        {std::string("VRK\0O\5\1\2", 8), "f: byte 4: the file ends inside the 'O' chunk"},
        {std::string("VRK\0I\0\1\0\0\0", 10), "f: byte 6: the file ends inside an instrument record"},
    };
    // The strings above are built with explicit lengths because they contain zero bytes, where a
    // plain literal would be cut off. Positions count from the start of the file, so the first
    // chunk header is at byte 4 and the payload at byte 6.
    for (const row& r : files) {
        vrk_module m;
        tool_error err;
        EXPECT_FALSE(vrk_decode(r.text, "f", &m, &err)) << r.message;
        EXPECT_EQ(error_text(err), r.message);
    }
}

class vrk_command_test : public game_test {};

TEST_F(vrk_command_test, build_and_dump_on_the_command_line) {
    const std::string tool = shell_quote(TAV_TOOL);
    // Adds a described instrument to the one given as bytes. Its loop names only a start.
    const std::string score = std::string(small_score) +
                              "instrument 3 tone\n"
                              "  length 2000\n"
                              "  loop 1000\n"
                              "  osc sine freq=440 amp=0.5\n";
    write_file("song.txt", bytes(score.begin(), score.end()));
    process_result r = run_command(tool + " vrk build song.txt -o output.vrk");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    // The dump goes to standard output and the shell redirects it. The module holds samples and
    // not the osc line, so the dumped score can only give instrument 3 as data.
    r = run_command(tool + " vrk dump output.vrk > dump.txt");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    r = run_command(tool + " vrk build dump.txt -o again.vrk");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(read_file("again.vrk"), read_file("output.vrk"));

    const std::string bad = "pattern p\n  channels 0\n  00 | Q-4 .. .. ...\n";
    write_file("bad.txt", bytes(bad.begin(), bad.end()));
    r = run_command(tool + " vrk build bad.txt -o bad.vrk");
    EXPECT_EQ(r.exit_code, 1);
    // The whole output is compared: one line that begins with the file name as given on the
    // command line, and nothing else.
    EXPECT_EQ(r.output, "bad.txt:3: 'Q-4' is not a note: C-4, C#4 ... B-8, ^^^ (cut), --- or ...\n");
    // A valid signature followed by the unknown tag 'Z', which is 90, so the fault lies at byte 4,
    // the first chunk header.
    write_file("broken.vrk", {'V', 'R', 'K', 0, 'Z', 0});
    r = run_command(tool + " vrk dump broken.vrk");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.output, "broken.vrk: byte 4: unknown chunk tag 90 (the game stops there)\n");
}

}  // namespace
