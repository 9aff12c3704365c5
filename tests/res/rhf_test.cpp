// SPDX-License-Identifier: GPL-2.0-or-later
// The resource archive: format rules, lookups and every way it fails.

#include "res/rhf.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "app/app.h"
#include "tests/support/harness.h"

namespace {

// Builds small archives, changes chosen bytes and checks the two steps of loading: rhf_open, which
// returns the number of entries or 0, and rhf_load, which returns how many entries it did not
// read, so that 0 means success there. Lookups then go by name into the block at rhf_data. The
// archive's state is global and open has to come before load, so the loops over damaged files
// reset it before each row. The last test runs start-up itself to see which box a failure brings.
class rhf_test : public game_test {
protected:
    // Opens and loads what is installed; 0 when both succeed.
    int open_and_load() {
        // Zero is the failure here but the success of rhf_load below; the helper turns both into
        // one code, 1 for a refused open and 2 for a failed load.
        if (rhf_open() == 0) return 1;
        return rhf_load() == 0 ? 0 : 2;
    }
    std::vector<archive_item> three() {
        // Sizes 768, 3 and 2 put the entries at offsets 0, 768 and 771, with 773 bytes in all. The
        // offsets and sums in the tests below rest on these numbers.
        return {{"PAL", bytes(768, 7)}, {"LEVEL.YAT", bytes{1, 2, 3}},
                {"B.HPX", bytes{9, 8}}};
    }
};

TEST_F(rhf_test, loads_and_finds_entries_by_exact_name) {
    // Records of 60 bytes instead of 48: the reader has to step by the size in the header, or it
    // would look for the second record 12 bytes too early.
    install(three(), archive_layout{.record_size = 60});
    testing::internal::CaptureStdout();
    ASSERT_EQ(rhf_open(), 3);
    ASSERT_EQ(rhf_load(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              ". [rhf_load] datasize=773\n. mem_alloc succesful\n\n");
    const uint8_t* level = rhf_find("LEVEL.YAT");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level, rhf_data + 768);
    EXPECT_EQ(level[2], 3);
    uint32_t size = 0;
    EXPECT_EQ(rhf_find_sized("B.HPX", &size), rhf_data + 771);
    EXPECT_EQ(size, 2u);
    // Neither another case nor a mere beginning of a name matches.
    EXPECT_EQ(rhf_find("level.yat"), nullptr);
    EXPECT_EQ(rhf_find("LEVEL.YA"), nullptr);
    EXPECT_EQ(rhf_find("NOPE"), nullptr);
    EXPECT_EQ(rhf_find("PAL"), rhf_data);
}

TEST_F(rhf_test, data_is_placed_by_its_offset_not_its_directory_order) {
    install(three(), archive_layout{.swap_first_two_offsets = true});
    ASSERT_EQ(open_and_load(), 0);
    // The directory still lists PAL first, but LEVEL.YAT's three bytes now lie in front of it.
    EXPECT_EQ(rhf_find("LEVEL.YAT"), rhf_data);
    EXPECT_EQ(rhf_find("PAL"), rhf_data + 3);
    EXPECT_EQ(rhf_find("PAL")[767], 7);
}

TEST_F(rhf_test, first_of_two_equal_names_wins) {
    install({{"A", bytes{1}}, {"A", bytes{2}}});
    ASSERT_EQ(open_and_load(), 0);
    EXPECT_EQ(*rhf_find("A"), 1);
}

// Damaged archives: each is refused at open (1) or at load (2), and nothing
// is read outside the file's directory and data.
TEST_F(rhf_test, damaged_archives_are_refused) {
    const bytes good = build_archive(three());
    auto with = [&](auto change) {
        bytes b = good;
        change(b);
        return b;
    };
    struct row {
        const char* what;
        bytes file;
        int expect;
    };
    // The magic takes bytes 0 to 5 with its zero, the entry count is at 8, the record size at 10
    // and the directory starts at 20. The cut at 20 + 48 + 10 ends inside the second record. A
    // name has 32 bytes from +16, its zero included.
    const std::vector<row> rows = {
        {"empty file", {}, 1},
        {"short magic", bytes{'R', 'H', 'F'}, 1},
        {"sixth byte not zero", with([](bytes& b) { b[5] = '!'; }), 1},
        {"wrong magic", with([](bytes& b) { b[0] = 'X'; }), 1},
        {"header cut short", bytes(good.begin(), good.begin() + 12), 1},
        {"no entries", with([](bytes& b) { b[8] = b[9] = 0; }), 1},
        {"record smaller than 48", with([](bytes& b) { b[10] = 47; }), 1},
        {"directory cut short", bytes(good.begin(), good.begin() + 20 + 48 + 10), 1},
        {"name without its zero",
         with([](bytes& b) { std::memset(&b[20 + 16], 'N', 32); }), 1},
        {"entry past the data", with([](bytes& b) { b[20 + 48 + 4] = 100; }), 2},
        {"offset that wraps 32 bits",
         with([](bytes& b) {
             // In 32 bits the end would be 0xFFFFFFFF + 2 = 1, which looks well inside the 773
             // bytes; the bounds check must not be fooled by that sum.
             std::memset(&b[20 + 96 + 4], 0xFF, 4);  // offset 0xFFFFFFFF, size 2
         }),
         2},
        {"huge entry size",
         with([](bytes& b) { std::memset(&b[20 + 12], 0xFF, 4); }), 2},
        {"data area cut short", bytes(good.begin(), good.end() - 1), 2},
        {"entry of size 0", with([](bytes& b) { std::memset(&b[20 + 96 + 12], 0, 4); }),
         2},
    };
    for (const row& r : rows) {
        rhf_reset();
        write_file("nur.rhf", r.file);
        EXPECT_EQ(open_and_load(), r.expect) << r.what;
    }
}

// What the load prints and returns for archives that pass the open. The
// record of entry i begins at byte 20 + 48 i; its offset is at +4, its size
// at +12. The data of three() is 768 + 3 + 2 = 773 bytes.
TEST_F(rhf_test, load_reads_entry_by_entry_within_the_sum_and_the_file) {
    const bytes good = build_archive(three());
    auto with = [&](auto change) {
        bytes b = good;
        change(b);
        return b;
    };
    auto set_u32 = [](bytes& b, size_t at, uint32_t v) {
        // Writes the low byte first, the order of the numbers in the file.
        for (int k = 0; k < 4; ++k) b[at + k] = static_cast<uint8_t>(v >> (8 * k));
    };
    const std::string loaded = ". mem_alloc succesful\n\n";
    struct row {
        const char* what;
        bytes file;
        // Reading stops at the first entry that fails, so this counts that entry and those behind
        // it, even if they are sound.
        uint16_t not_read;
        // The size is printed as a signed number: 0xFFFFFFF0 + 3 + 2 is 0xFFFFFFF5, shown as -11.
        std::string out;
        std::vector<const char*> read;  // entries whose data must be in place
    };
    const std::vector<row> rows = {
        {"two names for the palette's bytes, the sum beyond the file",
         with([&](bytes& b) {
             // B.HPX now shares the palette's bytes. The sum is 768 + 3 + 768 = 1539 although the
             // file has 773 bytes of data, and the load still succeeds, because each entry by
             // itself ends inside the file.
             set_u32(b, 20 + 96 + 4, 0);
             set_u32(b, 20 + 96 + 12, 768);
         }),
         0, ". [rhf_load] datasize=1539\n" + loaded, {"PAL", "LEVEL.YAT", "B.HPX"}},
        {"file one byte short", bytes(good.begin(), good.end() - 1), 1,
         ". [rhf_load] datasize=773\n" + loaded, {"PAL", "LEVEL.YAT"}},
        {"entry ending one byte past the sum",
         with([&](bytes& b) { set_u32(b, 20 + 48 + 4, 771); }), 2,
         ". [rhf_load] datasize=773\n" + loaded, {"PAL"}},
        {"entry ending past the file though within the sum",
         with([&](bytes& b) {
             // The palette then ends at 10 + 768 = 778, equal to the sum but five bytes past the
             // data in the file. As the first entry, it takes the other two with it.
             set_u32(b, 20 + 4, 10);       // the palette moves up by 10 bytes
             set_u32(b, 20 + 96 + 12, 7);  // and B.HPX grows: the sum is 778
         }),
         3, ". [rhf_load] datasize=778\n" + loaded, {}},
        {"sum beyond 256 MiB: memory refused, nothing printed after the size",
         with([&](bytes& b) { set_u32(b, 20 + 12, 0xFFFFFFF0u); }), 3,
         ". [rhf_load] datasize=-11\n", {}},
    };
    for (const row& r : rows) {
        rhf_reset();
        sim_reset();
        write_file("nur.rhf", r.file);
        ASSERT_EQ(rhf_open(), 3) << r.what;
        // Capture starts after the open, so only what the load prints is compared.
        testing::internal::CaptureStdout();
        const uint16_t not_read = rhf_load();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), r.out) << r.what;
        EXPECT_EQ(not_read, r.not_read) << r.what;
        for (const char* name : r.read) {
            uint32_t size = 0;
            const uint8_t* p = rhf_find_sized(name, &size);
            ASSERT_NE(p, nullptr) << r.what << ": " << name;
            // The bounds are checked before the bytes, or the comparison below could read past the
            // block.
            ASSERT_LE(p + size, rhf_data + rhf_data_size) << r.what << ": " << name;
            // Each entry holds the bytes the file has at its offset.
            const size_t from = 20 + 3 * 48 + static_cast<size_t>(p - rhf_data);
            EXPECT_TRUE(std::equal(p, p + size, r.file.begin() + from)) << r.what << ": " << name;
        }
    }
}

TEST_F(rhf_test, archive_served_from_memory_loads_like_one_on_disk) {
    sim_add_file("nur.rhf", build_archive(three()));
    ASSERT_EQ(open_and_load(), 0);
    EXPECT_EQ(rhf_find("LEVEL.YAT")[1], 2);
    // Nothing was written to disk, so the load can only have used the copy in memory.
    EXPECT_FALSE(std::ifstream("nur.rhf").good());
}

TEST_F(rhf_test, load_stops_at_the_first_entry_not_read) {
    bytes file = build_archive(three());
    std::memset(&file[20 + 96 + 12], 0, 4);  // the last entry has size 0
    write_file("nur.rhf", file);
    ASSERT_EQ(rhf_open(), 3);
    EXPECT_EQ(rhf_load(), 1);
    EXPECT_EQ(rhf_find("LEVEL.YAT")[0], 1);  // the entries before it are read
}

TEST_F(rhf_test, reserved_fields_may_hold_anything) {
    bytes file = build_archive(three());
    // Bytes 6, 7, 16 and 19 of the header, and +0 and +9 of each record, are ones the reader has
    // to ignore.
    file[6] = file[7] = 0xFF;
    file[16] = file[19] = 0xAB;
    for (int i = 0; i < 3; ++i) {
        file[20 + 48 * i + 0] = 0x77;
        file[20 + 48 * i + 9] = 0x66;
    }
    write_file("nur.rhf", file);
    EXPECT_EQ(open_and_load(), 0);
}

TEST_F(rhf_test, refused_directory_fails_the_open) {
    install(three());
    // The allocation is picked by its size, here a directory of three entries.
    sim_fail_alloc(3 * sizeof(rhf_entry));
    EXPECT_EQ(rhf_open(), 0);
}

TEST_F(rhf_test, refused_data_block_fails_the_load) {
    install(three());
    sim_fail_alloc(773);
    ASSERT_EQ(rhf_open(), 3);
    // Without the data block no entry can be read, so all three count as not read.
    EXPECT_EQ(rhf_load(), 3);
}

TEST_F(rhf_test, startup_reports_archive_failures) {
    struct row {
        const char* what;
        bool install_file;
        bool corrupt;
        std::string box;
    };
    const row rows[] = {
        {"missing", false, false, "TAV error: ! resource file is missing or corrupted"},
        {"corrupt", true, true, "TAV error: ! resource file is missing or corrupted"},
    };
    for (const row& r : rows) {
        tav_reset();
        sim_reset();
        std::remove("nur.rhf");
        if (r.install_file) write_file("nur.rhf", bytes{'R', 'H', 'F', '3', '2', 1});
        EXPECT_EQ(sim_run(), 1) << r.what;
        EXPECT_EQ(box_lines(), std::vector<std::string>{r.box}) << r.what;
    }
    tav_reset();
    sim_reset();
    install(three());
    sim_fail_alloc(773);
    EXPECT_EQ(sim_run(), 1);
    EXPECT_EQ(box_lines(), std::vector<std::string>{"TAV error: ! rhf_load failed"});
}

}  // namespace
