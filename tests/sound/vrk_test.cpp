// SPDX-License-Identifier: GPL-2.0-or-later
// The module loader: every chunk and what it fills, the choices for numbers
// beyond the tables, and the message and exit code of each damaged file.

#include <cstring>
#include <filesystem>
#include <functional>

#include "app/app.h"
#include "sound/mixer.h"
#include "sound/seq.h"
#include "sound/vrk.h"
#include "tests/support/vrk_fixture.h"

namespace {

using vrk_test = music_test;

// The empty state has three marks: null pattern pointers, order entries of 255 and instruments
// with neither a length nor data. An order entry of 0 counts as loaded, since 0 is a valid pattern
// number.
bool nothing_loaded() {
    for (int i = 0; i < 128; ++i) {
        if (pattern_table[i] || order_list[i] != 255) return false;
    }
    for (int i = 0; i < VRK_INSTRUMENTS; ++i) {
        if (smp_table[i].length || smp_table[i].smp_data) return false;
    }
    return true;
}

// Wraps the chunks a test writes between the signature and the end header, so a load of the result
// should return and give -1. Damaged files are built with with_tail instead, which adds no end
// header.
bytes module(const std::function<void(bytes&)>& chunks) {
    bytes b = vrk_signature();
    chunks(b);
    put_end(b);
    return b;
}

TEST_F(vrk_test, tempo_speed_and_skipped_headers) {
    struct tcase {
        const char* what;
        std::function<void(bytes&)> chunks;
        uint8_t tempo, speed;
    } cases[] = {
        {"B 125, S 3", [](bytes& b) { put_chunk(b, 'B', 125); put_chunk(b, 'S', 3); }, 125, 3},
        {"no B or S", [](bytes&) {}, 132, 6},
        {"tag 0 with an argument is skipped",
         [](bytes& b) { put_chunk(b, 0, 5); put_chunk(b, 'B', 100); }, 100, 6},
        {"the later chunk holds",
         [](bytes& b) { put_chunk(b, 'S', 9); put_chunk(b, 'S', 4); put_chunk(b, 'B', 0); },
         0, 4},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        seq_set_tempo(132);
        seq_set_speed(6);
        ASSERT_EQ(load(module(c.chunks)), -1);
        EXPECT_EQ(song_tempo, c.tempo);
        EXPECT_EQ(song_speed, c.speed);
        EXPECT_TRUE(nothing_loaded());
        EXPECT_TRUE(sim_boxes().empty());
        EXPECT_EQ(printed, "");
    }
}

TEST_F(vrk_test, chunks_after_the_end_header_are_not_read) {
    bytes b = silent_module();
    // Both additions would show if they were read: the chunk would change the tempo to 99, and the
    // lone X is half a header, which ends a load with an error.
    put_chunk(b, 'B', 99);
    b.push_back('X');
    ASSERT_EQ(load(b), -1);
    EXPECT_EQ(song_tempo, 132);
}

TEST_F(vrk_test, order_list_entries_and_the_rest_at_255) {
    // The list may itself hold 255: entry 2 comes from the file, entries 3 to 127 from the fill,
    // and the two look the same afterwards.
    ASSERT_EQ(load(module([](bytes& b) { put_order(b, {0, 1, 255}); })), -1);
    EXPECT_EQ(order_list[0], 0);
    EXPECT_EQ(order_list[1], 1);
    for (int i = 2; i < 128; ++i) ASSERT_EQ(order_list[i], 255) << i;

    // More than 128 entries: all are read, the first 128 kept.
    bytes many(200);
    for (size_t i = 0; i < many.size(); ++i) many[i] = static_cast<uint8_t>(i);
    // The tempo chunk behind the list checks the position in the file. If the 72 entries past the
    // first 128 were left unread, they would be taken for headers and the tempo would not become
    // 77.
    ASSERT_EQ(load(module([&](bytes& b) { put_order(b, many); put_chunk(b, 'B', 77); })), -1);
    for (int i = 0; i < 128; ++i) ASSERT_EQ(order_list[i], i);
    EXPECT_EQ(song_tempo, 77);
}

TEST_F(vrk_test, instrument_record_and_its_data) {
    // The values all differ, so two fields stored in each other's place would fail a check. Slot
    // 63 is the last one, as number 64 already lies beyond the table.
    vrk_instrument ins{square_sample(300, 7), 100, 102, 22050, 48};
    ASSERT_EQ(load(module([&](bytes& b) { put_instrument(b, 63, ins); })), -1);
    const smp_header& h = smp_table[63];
    EXPECT_EQ(h.length, 300u);
    EXPECT_EQ(h.loop_start, 100u);
    EXPECT_EQ(h.loop_end, 102u);
    EXPECT_EQ(h.c_freq, 22050);
    EXPECT_EQ(h.volume, 48);
    ASSERT_NE(h.smp_data, nullptr);
    EXPECT_EQ(bytes(h.smp_data, h.smp_data + 300), ins.data);
    for (int i = 0; i < 63; ++i) EXPECT_EQ(smp_table[i].length, 0u) << i;
}

TEST_F(vrk_test, patterns_and_replacements) {
    const bytes first = pattern_rows({note_entry(3, 0x45, 2)});
    const bytes second = {0xE3, 0x45, 0x02, 0x30, 0x04, 0x0F, 0x00};
    // Pattern 127 and instrument 5 are each given twice, with the two kinds of chunk mixed, and
    // the later one must win. The second versions differ in length from the first, so a size left
    // from the first would show.
    ASSERT_EQ(load(module([&](bytes& b) {
                  put_pattern(b, 127, first);
                  put_instrument(b, 5, {bytes(10, 1)});
                  put_pattern(b, 127, second);
                  put_instrument(b, 5, {bytes(20, 2)});
                  put_pattern(b, 4, {});
              })),
              -1);
    ASSERT_NE(pattern_table[127], nullptr);
    EXPECT_EQ(pattern_size[127], second.size());
    EXPECT_EQ(bytes(pattern_table[127], pattern_table[127] + pattern_size[127]), second);
    EXPECT_EQ(smp_table[5].length, 20u);
    // Byte 19 lies past the 10 bytes of the first sample, so it must come from the data of the
    // second.
    EXPECT_EQ(smp_table[5].smp_data[19], 2);
    EXPECT_EQ(pattern_table[4], nullptr);  // no bytes: plays as empty rows
    EXPECT_EQ(pattern_size[4], 0u);
}

TEST_F(vrk_test, numbers_beyond_the_tables_are_read_and_ignored) {
    // Both sides of the limit are tried: 64 and 128 are the first numbers without a slot, 255 is
    // the largest a byte can hold. The loader must still step over the data of each to find the
    // next header.
    ASSERT_EQ(load(module([](bytes& b) {
                  put_instrument(b, 64, {bytes(50, 9)});
                  put_instrument(b, 255, {bytes(3, 9)});
                  put_pattern(b, 128, pattern_rows({}));
                  put_pattern(b, 200, {1, 2, 3});
                  put_chunk(b, 'S', 12);
              })),
              -1);
    EXPECT_TRUE(nothing_loaded());
    EXPECT_EQ(song_speed, 12);  // the chunk after them was found
}

TEST_F(vrk_test, a_new_load_starts_from_empty_tables) {
    // The first load fills one entry in each of the three tables, so that the second, which brings
    // none of them, has something to clear.
    ASSERT_EQ(load(module([](bytes& b) {
                  put_order(b, {3});
                  put_pattern(b, 3, {0});
                  put_instrument(b, 0, {bytes(4, 1)});
              })),
              -1);
    ASSERT_EQ(load(silent_module()), -1);
    EXPECT_TRUE(nothing_loaded());
}

// Adds no end header, so the tail alone decides where and how the file stops.
bytes with_tail(const bytes& tail) {
    bytes b = vrk_signature();
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}

// The length in the record and the data behind it are set apart: (100, 99) promises 100 bytes and
// holds 99, one too few.
bytes instrument_chunk(uint32_t length, uint32_t data_bytes) {
    bytes b;
    put_instrument(b, 0, {bytes(data_bytes, 128), 0, 0, 8363, 64, length});
    return b;
}

TEST_F(vrk_test, damaged_files_end_with_their_message_and_code) {
    const std::string cut = "! output.vrk ends inside a chunk";
    struct tcase {
        const char* what;
        bytes file;
        std::string message;
        int32_t code;
        std::string printed = "";
    } cases[] = {
        {"VRK and a nonzero byte", {'V', 'R', 'K', 1, 0, 0}, "! bad VRK signature", 2},
        {"another signature", {'R', 'H', 'F', 0, 0, 0}, "! bad VRK signature", 2},
        {"shorter than a signature", {'V', 'R'}, "! bad VRK signature", 2},
        {"empty", {}, "! bad VRK signature", 2},
        {"no end header", with_tail({'B', 100, 'S', 3}),
         "! output.vrk ends before its end header", 3},
        {"only the signature", vrk_signature(), "! output.vrk ends before its end header", 3},
        {"half a header", with_tail({'B', 100, 0}), cut, 3},
        {"order entries cut", with_tail({'O', 5, 1, 2}), cut, 3},
        {"instrument record cut", with_tail({'I', 0, 10, 0, 0}), cut, 3},
        {"sample data cut", with_tail(instrument_chunk(100, 99)), cut, 3},
        {"sample length past any file", with_tail(instrument_chunk(0xFFFFFFFF, 8)), cut, 3},
        {"pattern count cut", with_tail({'P', 0, 5}), cut, 3},
        {"pattern data cut", with_tail({'P', 0, 5, 0, 1, 2, 3, 4}), cut, 3},
        {"unknown tag", with_tail({'B', 100, 'X', 0, 0, 0}), " unknown chunk type", 3, "? X: "},
        {"lower-case tag", with_tail({'b', 100, 0, 0}), " unknown chunk type", 3, "? b: "},
        // A tag byte that would steer the terminal is shown escaped.
        {"escape tag", with_tail({0x1B, 0, 0, 0}), " unknown chunk type", 3, "? \\x1B: "},
        {"high tag", with_tail({0xC3, 0, 0, 0}), " unknown chunk type", 3, "? \\xC3: "},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        sim_reset();
        ASSERT_TRUE(mix_init(44100));
        EXPECT_EQ(load(c.file), c.code);
        ASSERT_EQ(sim_boxes().size(), 1u);
        EXPECT_EQ(box_lines()[0], "Erreur: " + c.message);
        EXPECT_EQ(sim_boxes()[0].style, MB_OK);
        EXPECT_FALSE(sim_boxes()[0].warning_sign);  // the fatal box has no icon
        EXPECT_EQ(printed, c.printed);
    }
}

TEST_F(vrk_test, a_missing_or_unreadable_file_is_an_error) {
    int32_t code = -1;
    EXPECT_FALSE(sim_run_part([] { vrk_load("output.vrk"); }, &code));
    EXPECT_EQ(code, 3);
    // A directory has the right name but cannot be read as a file, and must give the same message
    // and code as no file at all. The boxes are not reset between the two tries, so both are
    // expected at the end.
    std::filesystem::create_directory("output.vrk");
    EXPECT_FALSE(sim_run_part([] { vrk_load("output.vrk"); }, &code));
    EXPECT_EQ(code, 3);
    EXPECT_EQ(box_lines(), (std::vector<std::string>{"Erreur: ! cannot read output.vrk",
                                                     "Erreur: ! cannot read output.vrk"}));
}

TEST_F(vrk_test, refused_memory_ends_the_load) {
    struct tcase {
        uint32_t refused;
        const char* message;
    } cases[] = {
        {777, "! mem_alloc for smp_data failed"},
        {555, "! mem_alloc for vrk_pattern failed"},
    };
    // The two sizes differ, so refusing 555 or 777 bytes picks out the pattern or the sample, and
    // the message shows which request failed.
    const bytes file = module([](bytes& b) {
        put_pattern(b, 0, bytes(555, 0));
        put_instrument(b, 0, {bytes(777, 128)});
    });
    for (const tcase& c : cases) {
        sim_reset();
        ASSERT_TRUE(mix_init(44100));
        sim_fail_alloc(c.refused);
        EXPECT_EQ(load(file), 3);
        EXPECT_EQ(box_lines(), std::vector<std::string>{std::string("Erreur: ") + c.message});
    }
}

// The load keeps only the module: no buffer the size of the file is asked
// for, so nothing of the file is left over once it is parsed.
TEST_F(vrk_test, the_load_holds_no_copy_of_the_file) {
    const bytes file = module([](bytes& b) {
        put_pattern(b, 0, bytes(555, 0));
        put_instrument(b, 0, {bytes(777, 128)});
    });
    ASSERT_TRUE(mix_init(44100));
    // A request for a buffer of exactly the file's size would now fail and end the load. The file
    // holds 555 + 777 = 1332 data bytes and its headers, so its size cannot be mistaken for that
    // of either block.
    sim_fail_alloc(static_cast<uint32_t>(file.size()));
    EXPECT_EQ(load(file), -1);  // it did not end
    EXPECT_TRUE(sim_boxes().empty());
    EXPECT_EQ(smp_table[0].length, 777u);
    EXPECT_EQ(pattern_size[0], 555u);
}

// A module above the bound is refused before it is read; one at the bound
// loads. Zeros after the signature are an end header and then padding.
TEST_F(vrk_test, a_file_larger_than_any_module_is_refused) {
    struct tcase {
        uint32_t size;
        int32_t code;  // -1: the load returned
        std::vector<std::string> boxes;
    } cases[] = {
        {VRK_MAX_FILE, -1, {}},
        {VRK_MAX_FILE + 1, 3, {"Erreur: ! output.vrk is larger than a module can be (16 MiB)"}},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.size);
        sim_reset();
        ASSERT_TRUE(mix_init(44100));
        bytes file = vrk_signature();
        // The size includes the signature, so the two files lie exactly at the bound and one byte
        // above it.
        file.resize(c.size, 0);
        EXPECT_EQ(load(file), c.code);
        EXPECT_EQ(box_lines(), c.boxes);
    }
}

// The game itself: a damaged module ends start-up with its code, after the
// sound device came up; without a device it is never opened.
TEST_F(vrk_test, start_up_ends_on_a_damaged_module) {
    install(minimal_game());
    // Q is no known tag, and its header is whole, so the load ends on the tag and not on a cut
    // chunk.
    write_file("output.vrk", with_tail({'Q', 0}));
    testing::internal::CaptureStdout();
    EXPECT_EQ(sim_run(), 3);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(out.ends_with("\n? Q: ")) << out;  // after the archive's lines
    EXPECT_EQ(box_lines(), std::vector<std::string>{"Erreur:  unknown chunk type"});

    // The second run shares the process with the first, so the state of both the game and the
    // simulation is reset before the new failure is set.
    tav_reset();
    sim_reset();
    // With the module gone, an attempt to open it would add a "cannot read" box. The two sound
    // messages standing alone show that none was made.
    std::filesystem::remove("output.vrk");
    sim_fail(sim_op::ds_create, DSERR_NODRIVER);
    // No error ends this run, so the frame limit has to.
    sim_set_frame_limit(3);
    EXPECT_EQ(sim_run(), 0);
    EXPECT_EQ(box_lines(), (std::vector<std::string>{"status window: DS_ERROR: NODRIVER",
                                                     "status window: Cannot initialize Direct Sound!"}));
}

}  // namespace
