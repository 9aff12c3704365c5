// SPDX-License-Identifier: GPL-2.0-or-later
// The archive writer, the manifest and the tav-tool command line, checked
// against the game's own archive reader.

#include <filesystem>

#include "res/rhf.h"
#include "tests/support/harness.h"
#include "tests/support/process.h"
#include "tools/font.h"
#include "tools/manifest.h"
#include "tools/png_io.h"
#include "tools/rhf.h"

namespace {

using namespace tool;

// Builds archives from items in memory and from manifests, then reads them back through the game's
// loader, through rhf_read and through tav-tool run as a separate process. Files pass between the
// steps in the current folder, so the tests that write any use fixtures derived from game_test.
// The game side is given no path: the bytes must lie in nur.rhf before rhf_open, and rhf_load
// follows it before any lookup. The manifest fixture writes a small set of valid sources first,
// and its tests then replace one text at a time to provoke a single fault. Failures are compared
// by their message text, so rewording a message in the tools breaks these tests.
class archive_file_test : public game_test {};

TEST_F(archive_file_test, written_archives_load_in_the_game) {
    // The sizes 768, 3 and 2 place the entries at data offsets 0, 768 and 771, which the lookups
    // below rely on.
    const std::vector<rhf_item> items = {
        {"PALETTE.PAL", std::string(768, '\x01')}, {"LEVEL.YAT", "abc"}, {"A.HPX", "xy"}};
    std::string bytes_out;
    tool_error err;
    ASSERT_TRUE(rhf_write(items, &bytes_out, &err, "m"));
    ASSERT_TRUE(write_whole_file("nur.rhf", bytes_out, &err));
    // The game's reader has to report as many entries as were written, here 3.
    ASSERT_EQ(rhf_open(), 3);
    ASSERT_EQ(rhf_load(), 0);
    // The palette is the first entry, so its address is the start of the data area itself.
    EXPECT_EQ(rhf_find("PALETTE.PAL"), rhf_data);
    uint32_t size = 0;
    const uint8_t* level = rhf_find_sized("LEVEL.YAT", &size);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(level[2], 'c');
    // 768 palette bytes plus the 3 of "abc" put this entry at 771, with no padding between
    // entries.
    EXPECT_EQ(rhf_find("A.HPX"), rhf_data + 771);

    // The tools' own reader gets the same bytes and must agree with the game's on the layout.
    rhf_archive a;
    ASSERT_TRUE(rhf_read(bytes_out, "nur.rhf", &a, &err)) << error_text(err);
    ASSERT_EQ(a.records.size(), 3u);
    EXPECT_EQ(a.records[2].offset, 771u);
    // Record offsets count from the start of the data area, not of the file, so they index a.data
    // directly.
    EXPECT_EQ(a.data.substr(a.records[2].offset, a.records[2].size), "xy");
}

TEST(archive_tool, refuses_what_the_game_cannot_use) {
    struct row {
        std::vector<rhf_item> items;
        const char* message;
    };
    // A name of 32 characters is the first length refused: the name field has 32 bytes and one
    // must remain for the terminating zero.
    const row rows[] = {
        {{}, "m: an archive needs at least one entry"},
        {{{"A", "1"}, {"A", "2"}}, "m: entry name 'A' is used twice"},
        {{{std::string(32, 'N'), "1"}}, "m: entry name 'NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN' must have 1 to 31 characters"},
        {{{"A", ""}}, "m: entry 'A' has no data"},
    };
    for (const row& r : rows) {
        std::string out;
        tool_error err;
        // The last argument, "m", is the name that the error text puts before its message.
        EXPECT_FALSE(rhf_write(r.items, &out, &err, "m"));
        EXPECT_EQ(error_text(err), r.message);
    }
    // Damaged archives, as the reader sees them.
    std::string good;
    tool_error err;
    // The data area is 6 bytes: A at offset 0 with size 4, B at offset 4 with size 2. The damaged
    // copies below each change one thing about it.
    ASSERT_TRUE(rhf_write({{"A", "1234"}, {"B", "56"}}, &good, &err, "m"));
    std::string no_zero = good;
    // A record is 48 bytes after a 20-byte header, with the name in its last 32 bytes. Overwriting
    // the whole field of record 0 leaves no zero to end the name.
    no_zero.replace(20 + 16, 32, std::string(32, 'x'));
    std::string past = good;
    // This is the low byte of the offset field in record 1, raised from 4 to 5.
    past[20 + 48 + 4] = 5;  // B's offset 5 + size 2 > 6
    // Two records need 20 + 2 * 48 = 116 bytes, so a cut at 50 falls inside the directory, while
    // dropping just the last byte leaves the directory whole and shortens the data.
    const struct {
        std::string data;
        const char* message;
    } damaged[] = {
        {"RHF32", "f: not an archive: it does not begin with \"RHF32\" and a zero byte"},
        {good.substr(0, 50), "f: the directory is cut short"},
        {good.substr(0, good.size() - 1), "f: the data area reaches past the end of the file"},
        {no_zero, "f: entry 0: its name has no terminating zero"},
        {past, "f: entry 1 'B' reaches past the data area"},
    };
    for (const auto& d : damaged) {
        rhf_archive a;
        EXPECT_FALSE(rhf_read(d.data, "f", &a, &err));
        EXPECT_EQ(error_text(err), d.message);
    }
}

// A small content folder: a palette, a level of two tiles, a font sheet.
class manifest_test : public game_test {
protected:
    // The order matters: the base sets up first, and rgba has to be filled before tile() or the
    // font sheet is saved, since both store it as their PNG palette.
    void SetUp() override {
        game_test::SetUp();
        std::string pal;
        // Components run from 0 to 63. Red i / 4 and green i % 4 * 16 together give each index its
        // own colour; index 5 becomes "1 16 0".
        for (int i = 0; i < 256; ++i) pal += std::to_string(i / 4) + " " + std::to_string(i % 4 * 16) + " 0\n";
        write_text("palette.txt", pal);
        palette p;
        tool_error err;
        ASSERT_TRUE(palette_parse(pal, "palette.txt", &p, &err));
        // Index 255 is made the transparent one, which is why holes and empty font cells are
        // painted with 255.
        rgba = palette_rgba(p, 255);
        tile("ground.png", 128, 128, false);
        tile("hole.png", 128, 128, true);
        tile("small.png", 64, 64, false);
        // A font sheet of 16 x 6 cells of 4 x 3: "A" two wide, the rest empty.
        std::vector<uint8_t> sheet(64 * 18, 255);
        // 'A' is 65, so 33 places after the space: column 33 % 16 = 1 and row 33 / 16 = 2, giving
        // the cell corner (4, 6).
        const uint32_t ax = (('A' - 32) % 16) * 4, ay = (('A' - 32) / 16) * 3;
        sheet[ay * 64 + ax] = 7;
        // Two neighbouring pixels in the cell's third row make the glyph two wide; the single
        // pixel above would make it only one.
        sheet[(ay + 2) * 64 + ax] = sheet[(ay + 2) * 64 + ax + 1] = 15;
        ASSERT_TRUE(png_save_indexed("font.png", 64, 18, sheet, rgba, &err));
        // HOLE has a transparent pixel and stands in layer 0, so without "overlay" this level
        // would be refused.
        write_text("level.txt", "tiles\n . GROUND raw\n o HOLE rle overlay\nlayer 0\n.....\n..o..\n");
        write_text("hurt.txt", "length 800\nosc sine freq=600 amp=0.5 decay=0.01\n");
    }
    // A failed ASSERT leaves only this helper, not the test that called it, so the test runs on
    // with the failure recorded.
    void write_text(const std::string& name, const std::string& text) {
        tool_error err;
        ASSERT_TRUE(write_whole_file(name, text, &err));
    }
    void tile(const std::string& name, uint32_t w, uint32_t h, bool holes) {
        std::vector<uint8_t> px(w * h, 40);
        // One pixel at (5, 5) is enough to make the tile count as having transparent pixels.
        if (holes) px[5 * w + 5] = 255;
        tool_error err;
        ASSERT_TRUE(png_save_indexed(name, w, h, px, rgba, &err));
    }
    // Returns the result instead of asserting it, so that tests can expect either outcome. Each
    // call replaces manifest.txt and empties items, so entries of an earlier build cannot enter a
    // later check.
    bool build(const std::string& manifest, tool_error* err) {
        write_text("manifest.txt", manifest);
        items.clear();
        std::vector<std::string> sources;
        return manifest_build("manifest.txt", &items, &sources, err);
    }
    // The RGBA palette shared by the PNGs of this fixture, set once in SetUp.
    std::vector<uint8_t> rgba;
    std::vector<rhf_item> items;
};

const char good_manifest[] =
    "# entries\n"
    "PALETTE.PAL palette palette.txt\n"
    "LEVEL.YAT   level   level.txt\n"
    "GROUND.HPX  image   ground.png\n"
    "HOLE.HPX    image   hole.png\n"
    "YAT_FONT.DAT font   font.png\n"
    "PEOW01.PCM  silence 6615\n"
    "HURT01.PCM  sound   hurt.txt\n";

TEST_F(manifest_test, builds_every_kind_of_entry) {
    tool_error err;
    ASSERT_TRUE(build(good_manifest, &err)) << error_text(err);
    // The comment line yields no entry. The count is asserted because the checks below index up to
    // items[6].
    ASSERT_EQ(items.size(), 7u);
    ASSERT_EQ(items[6].data.size(), 800u);
    // Samples are unsigned bytes with 128 as the resting level, so the tone has died away by its
    // last sample.
    EXPECT_EQ(items[6].data.back(), '\x80');
    EXPECT_EQ(items[0].data.size(), 768u);
    EXPECT_EQ(items[0].data[5 * 3], 1);  // index 5: 5 / 4, 5 % 4 * 16, 0
    EXPECT_EQ(items[0].data[5 * 3 + 1], 16);
    EXPECT_EQ(items[5].data, std::string(6615, '\x80'));
    font_glyphs font;
    ASSERT_TRUE(font_decode(reinterpret_cast<const uint8_t*>(items[4].data.data()), items[4].data.size(), "f", &font, &err));
    EXPECT_EQ(font.glyph['A'].width, 2);
    EXPECT_EQ(font.glyph['A'].height, 2);
    // The first glyph pixel is the 7 that SetUp painted in the cell's corner.
    EXPECT_EQ(font.glyph['A'].index[0], 7);
    // A cell holding nothing but index 255 gives a glyph of width 0.
    EXPECT_EQ(font.glyph['B'].width, 0);
}

TEST_F(manifest_test, faults_name_the_file_and_line) {
    const std::string head = "PALETTE.PAL palette palette.txt\n";
    struct row {
        std::string manifest;
        std::string message;
    };
    // Faults in a tile are blamed on level.txt and the line declaring the tile, even when the
    // cause is an entry absent from the manifest or an image of the wrong size.
    const row rows[] = {
        {"LEVEL.YAT level level.txt\n", "manifest.txt:1: the first entry must be the palette: the game reads it at data offset 0"},
        {head + "X.HPX picture a.png\n", "manifest.txt:2: unknown kind 'picture': palette, image, level, font, sound, silence or file"},
        {head + "X.HPX image\n", "manifest.txt:2: an entry is NAME KIND SOURCE"},
        {head + "A.PCM silence 10\nA.PCM silence 10\n", "manifest.txt:3: the entry 'A.PCM' is given twice"},
        {head + "A.PCM silence none\n", "manifest.txt:2: silence takes a byte count from 1"},
        {head + "X.HPX image missing.png\n", "manifest.txt:2: cannot read missing.png: No such file or directory"},
        {head + "LEVEL.YAT level gone/level.txt\n", "manifest.txt:2: cannot read gone/level.txt: No such file or directory"},
        {"PALETTE.PAL palette nothing.txt\n", "manifest.txt:1: cannot read nothing.txt: No such file or directory"},
        {head + "LEVEL.YAT level level.txt\nGROUND.HPX image ground.png\n",
         "level.txt:3: tile HOLE: the manifest has no image entry HOLE.HPX"},
        {head + "LEVEL.YAT level level.txt\nGROUND.HPX image small.png\nHOLE.HPX image hole.png\n",
         "level.txt:2: tile GROUND (small.png) is 64 x 64; tiles are 128 x 128"},
        {head + "LEVEL.YAT level level.txt\nGROUND.HPX image hole.png\nHOLE.HPX image hole.png\n",
         "level.txt:2: tile GROUND is raw but has transparent pixels; make it rle"},
    };
    for (const row& r : rows) {
        tool_error err;
        EXPECT_FALSE(build(r.manifest, &err)) << r.manifest;
        EXPECT_EQ(error_text(err), r.message) << r.manifest;
    }
    // Run-length tiles in a cell that does not show layer 1 must paint all
    // of it: one with holes, one shorter than the cell. Under overlay the
    // short one is fine.
    tile("short.png", 128, 100, false);
    const std::string short_manifest = std::string(good_manifest) + "SHORT.HPX image short.png\n";
    // The type is reused, but here its manifest field holds the text of level.txt; the manifest is
    // short_manifest for both rows.
    const row plain[] = {
        {"tiles\n . GROUND raw\n o HOLE rle\nlayer 0\n..o..\n",
         "level.txt:3: tile HOLE has transparent pixels but is used in layer 0 without overlay: mark it overlay"},
        {"tiles\n . GROUND raw\n o HOLE rle overlay\n s SHORT rle\nlayer 0\n..s..\n",
         "level.txt:4: tile SHORT (short.png) is 128 x 100 but is used in layer 0 without overlay, "
         "where the rows below it would show stale pixels: make it 128 x 128 or mark it overlay"},
    };
    for (const row& r : plain) {
        write_text("level.txt", r.manifest);
        tool_error err;
        EXPECT_FALSE(build(short_manifest, &err)) << r.manifest;
        EXPECT_EQ(error_text(err), r.message) << r.manifest;
    }
    // The same level as the last refused one, with only "overlay" added to SHORT, now builds.
    write_text("level.txt", "tiles\n . GROUND raw\n o HOLE rle overlay\n s SHORT rle overlay\nlayer 0\n..s..\n");
    tool_error err;
    EXPECT_TRUE(build(short_manifest, &err)) << error_text(err);
}

// An entry name can hold any byte but zero; the listing shows the ones that
// would steer the terminal (a title, colours) escaped, as the game does.
TEST_F(archive_file_test, the_listing_shows_control_bytes_in_names_escaped) {
    // The second name is split into two literals because a hex escape takes in as many hex digits
    // as follow: joined, "\x9b31" would be read as one character.
    const std::vector<rhf_item> items = {{"PALETTE.PAL", std::string(768, '\x01')},
                                         {"\x1b]0;owned\x07\x9b" "31m", "abc"}};
    std::string bytes_out;
    tool_error err;
    ASSERT_TRUE(rhf_write(items, &bytes_out, &err, "m"));
    ASSERT_TRUE(write_whole_file("nur.rhf", bytes_out, &err));
    const process_result r = run_command(shell_quote(TAV_TOOL) + " rhf list nur.rhf");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find("\\x1B]0;owned\\x07\\x9B31m"), std::string::npos) << r.output;
    // The byte 0x9B fails this test whether char is signed (negative, below 32) or unsigned (above
    // 126), so a raw one cannot slip through.
    for (const char c : r.output) EXPECT_TRUE(c == '\n' || (c >= 32 && c <= 126)) << int(c);
}

TEST_F(manifest_test, the_command_line_builds_lists_extracts_and_reports) {
    write_text("manifest.txt", good_manifest);
    const std::string tool = shell_quote(TAV_TOOL);
    // This archive serves the later commands too. The builds meant to fail write to other.rhf, so
    // they leave it alone and their missing output can be checked.
    process_result r = run_command(tool + " rhf build manifest.txt -o nur.rhf");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    r = run_command(tool + " rhf list nur.rhf");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(r.output.substr(0, r.output.find('\n')),
              "PALETTE.PAL                              0        768");
    EXPECT_NE(r.output.find("PEOW01.PCM "), std::string::npos);
    r = run_command(tool + " rhf extract nur.rhf PEOW01.PCM -o peow.pcm");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(read_file("peow.pcm"), bytes(6615, 128));
    r = run_command(tool + " hpx to-png nur.rhf HOLE.HPX -o hole-out.png");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    r = run_command(tool + " level show nur.rhf -o level.png --scale 2");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    png_pixels shown;
    tool_error err;
    ASSERT_TRUE(png_load("level.png", &shown, &err));
    // Two map rows of 128 plus 32 rows of border make 288, and scale 2 halves that to 144.
    EXPECT_EQ(shown.height, (2 * 128 + 32) / 2u);

    // Columns in messages count from 1, so the 'q' after two dots is in column 3.
    write_text("level.txt", "tiles\n . GROUND raw\nlayer 0\n..q..\n");
    r = run_command(tool + " rhf build manifest.txt -o other.rhf");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.output, "level.txt:4: unknown tile key 'q' in column 3\n");
    EXPECT_FALSE(std::filesystem::exists("other.rhf"));
    // A missing image and one that is not a PNG, through the command line.
    write_text("level.txt", "tiles\n . GROUND raw\n o HOLE rle overlay\nlayer 0\n.....\n..o..\n");
    write_text("manifest.txt", std::string(good_manifest) + "SHOT9.HPX image sprites/shot9.png\n");
    r = run_command(tool + " rhf build manifest.txt -o other.rhf");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.output, "manifest.txt:9: cannot read sprites/shot9.png: No such file or directory\n");
    write_text("bad.txt", "length 800\nosc sine freq=600 amp=9\n");
    write_text("manifest.txt", std::string(good_manifest) + "BAD.PCM sound bad.txt\n");
    r = run_command(tool + " rhf build manifest.txt -o other.rhf");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.output, "bad.txt:2: amp: takes values from 0 to 4\n");
    // The file can be opened but not decoded, so the message names the picture itself, not the
    // manifest line as for a missing file.
    write_text("text.png", "not a picture");
    write_text("manifest.txt", std::string(good_manifest) + "TEXT.HPX image text.png\n");
    r = run_command(tool + " rhf build manifest.txt -o other.rhf");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.output, "text.png: not a PNG file\n");
    EXPECT_FALSE(std::filesystem::exists("other.rhf"));
    r = run_command(tool + " rhf extract nur.rhf NOPE -o x");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.output, "nur.rhf: no entry named 'NOPE'\n");
    r = run_command(tool + " rhf frobnicate");
    // 2 stands for a wrong command line, while 1 above means a proper command that failed.
    EXPECT_EQ(r.exit_code, 2);
    // An entry that is not an image says so.
    r = run_command(tool + " hpx to-png nur.rhf PEOW01.PCM -o peow.png");
    EXPECT_EQ(r.exit_code, 1);
    // rfind from position 0 tests for a prefix, leaving the reason after it open. Read as an image
    // header, the leading 0x80 bytes claim 32896 x 32896.
    EXPECT_EQ(r.output.rfind("nur.rhf: PEOW01.PCM is not an image: ", 0), 0u) << r.output;
    EXPECT_FALSE(std::filesystem::exists("peow.png"));
}

// Help and version go to standard output and end with 0; a wrong command
// line gets the usage on standard error and 2.
TEST(tool_command_line, help_and_version_are_answered_on_standard_output) {
    struct row {
        const char* tool;
        const char* name;
        const char* usage_start;
    };
    const row rows[] = {{TAV_TOOL, "tav-tool", "usage:\n  tav-tool rhf build"},
                        {TAV_RENDER, "tav-render", "usage: tav-render MODULE"}};
    for (const row& t : rows) {
        const std::string tool = shell_quote(t.tool);
        for (const char* flag : {" --help", " -h"}) {
            // Standard error is thrown away, so text found in the output must have come from
            // standard output.
            const process_result r = run_command(tool + flag + " 2>/dev/null");
            EXPECT_EQ(r.exit_code, 0) << t.name << flag;
            EXPECT_EQ(r.output.rfind(t.usage_start, 0), 0u) << r.output;
        }
        const process_result v = run_command(tool + " --version 2>/dev/null");
        EXPECT_EQ(v.exit_code, 0) << t.name;
        EXPECT_EQ(v.output.rfind(std::string(t.name) + " ", 0), 0u) << v.output;
        // The order of redirections counts: standard error first takes over the captured stream,
        // then standard output is dropped. Swapped, both would be lost and the usage never seen.
        const process_result bad = run_command("{ " + tool + " --bogus 2>&1 >/dev/null; }");
        EXPECT_EQ(bad.exit_code, 2) << t.name;
        EXPECT_NE(bad.output.find("usage:"), std::string::npos) << bad.output;
    }
}

// `level show` frames each spawn where the game first has it: the screen's
// bottom edge on the bottom of map row k + 1 when record k comes out, the
// spawn Y - 86 rows above the screen's top. A bunker with Y 238 thus stands
// 16 rows into map row k + 6, a dart with Y 162 just above the screen.
TEST_F(manifest_test, level_show_frames_the_spawns_where_they_appear) {
    // Eight rows make the map 1024 pixels high, enough for both frames to lie inside the picture.
    std::string rows;
    for (int i = 0; i < 8; ++i) rows += ".....\n";
    write_text("level.txt", "tiles\n . GROUND raw\n o HOLE rle overlay\nlayer 0\n" + rows +
                                "waves\n 0 bunker 256 238\n 1 dart 10 162\n");
    write_text("manifest.txt", good_manifest);
    const std::string tool = shell_quote(TAV_TOOL);
    process_result r = run_command(tool + " rhf build manifest.txt -o nur.rhf");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    r = run_command(tool + " level show nur.rhf -o level.png");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    png_pixels shown;
    tool_error err;
    ASSERT_TRUE(png_load("level.png", &shown, &err)) << error_text(err);
    // At scale 1: a 16-pixel border under the map, a 32-pixel margin left
    // of it for the row numbers.
    const int32_t bottom = static_cast<int32_t>(shown.height) - 16, left = 32;
    // Asserted before pixels are read, since the frame positions are derived from it: 1056 rows in
    // total put the map's bottom edge at 1040.
    ASSERT_EQ(shown.height, 8 * 128 + 32u);
    // Packs a pixel as 0xRRGGBB and ignores alpha. It does not check its coordinates, so callers
    // must stay inside the picture.
    const auto colour = [&](int32_t x, int32_t y) {
        const uint8_t* p = &shown.rgba[(static_cast<size_t>(y) * shown.width + x) * 4];
        return static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
    };
    struct row {
        int32_t x, y, w, h;
        uint32_t colour;
    };
    // For the bunker, record 0, the 600-row screen starts at bottom - 128 - 600, and 238 - 86 =
    // 152 rows higher is bottom - 880, the same as bottom - 7 * 128 + 16. The dart is 162 - 86 =
    // 76 rows above its screen's top and 76 high, so it ends exactly there.
    const row frames[] = {
        {left + 256, bottom - 7 * 128 + 16, 128, 96, 0xffe020},  // 16 rows into map row 6
        {left + 10, bottom - 2 * 128 - 600 - 76, 42, 76, 0xff4030},  // on the screen's top
    };
    for (const row& f : frames) {
        // The frame's four corners, and nothing of its colour just outside.
        EXPECT_EQ(colour(f.x, f.y), f.colour) << f.x << "," << f.y;
        EXPECT_EQ(colour(f.x + f.w - 1, f.y), f.colour);
        EXPECT_EQ(colour(f.x, f.y + f.h - 1), f.colour);
        EXPECT_EQ(colour(f.x + f.w - 1, f.y + f.h - 1), f.colour);
        // One pixel beyond the edges must differ, which catches a frame drawn too large or
        // shifted, where the corners alone might still match.
        EXPECT_NE(colour(f.x - 1, f.y), f.colour);
        EXPECT_NE(colour(f.x, f.y - 1), f.colour);
        EXPECT_NE(colour(f.x + f.w, f.y + f.h - 1), f.colour);
        EXPECT_NE(colour(f.x + f.w - 1, f.y + f.h), f.colour);
    }
}

// An image entry whose header claims 65535 x 65535 in 6 bytes is refused
// with a message, not by running out of memory.
TEST_F(manifest_test, absurd_image_sizes_are_refused_by_the_command_line) {
    // The explicit length 6 keeps the two zero bytes, which a plain C string would end at. They
    // form one row's end pair after the 4-byte header.
    const std::vector<rhf_item> items = {{"PALETTE.PAL", std::string(768, '\x01')},
                                         {"HUGE.HPX", std::string("\xFF\xFF\xFF\xFF\0\0", 6)}};
    std::string out;
    tool_error err;
    // Packing succeeds because the writer does not judge entry bytes as an image; the refusal has
    // to come from the conversion.
    ASSERT_TRUE(rhf_write(items, &out, &err, "m"));
    ASSERT_TRUE(write_whole_file("huge.rhf", out, &err));
    const process_result r =
        run_command(shell_quote(TAV_TOOL) + " hpx to-png huge.rhf HUGE.HPX -o huge.png");
    EXPECT_EQ(r.exit_code, 1);
    // A row takes at least its 2-byte end pair, so 2 bytes of rows can hold only 1 of the 65535
    // claimed.
    EXPECT_EQ(r.output, "huge.rhf: HUGE.HPX is not an image: claims 65535 rows, but its 2 bytes of rows hold at most 1\n");
    EXPECT_FALSE(std::filesystem::exists("huge.png"));
}

}  // namespace
