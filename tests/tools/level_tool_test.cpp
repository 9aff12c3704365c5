// SPDX-License-Identifier: GPL-2.0-or-later
// The level's text source: what it turns into, and how each fault in it is
// reported.

#include "game/objects.h"
#include "tests/support/harness.h"
#include "tests/support/level_fixture.h"
#include "tools/level.h"

namespace {

using namespace tool;

// Checks the level tool's text parser, its binary encoder and its binary decoder against each
// other and against the game's own tables. A source text goes through level_parse_text into
// level_data, level_encode turns that into bytes, and level_decode reads those bytes back. The
// expected bytes come from the test support's build_level, so the encoder is not judged by its own
// output alone. Faulty input goes through the same parser and decoder, and the exact wording of
// each error is part of what is held fixed.
const char good_level[] =
    "# a comment\n"
    "tiles\n"
    "  .  GRASS  raw\n"
    "  o  HOLE   rle overlay   # a hole\n"
    "  F  FAR    raw\n"
    "layer 0\n"
    "  ..o..\n"   // row 7, the top
    "  . . . . .\n"
    ".....\n.....\n.....\n.....\n.....\n"
    "  o....\n"   // row 0, where the game starts
    "layer 1\n"
    "  FFFFF\n"
    "waves\n"
    "  0  dart  10 162\n"
    "  1  4     -5 143\n"
    "  0  bunker 256 238\n";

TEST(level_tool, text_becomes_the_binary_the_game_reads) {
    level_data level;
    tool_error err;
    ASSERT_TRUE(level_parse_text(good_level, "l.txt", &level, &err)) << error_text(err);
    // Tiles are numbered in the order of their lines: GRASS is 0, HOLE 1 and FAR 2. The cells
    // below hold these numbers, not the keys.
    ASSERT_EQ(level.tiles.size(), 3u);
    EXPECT_EQ(level.tiles[1].flags, 1);
    ASSERT_EQ(level.layers.size(), 2u);
    const level_layer& l0 = level.layers[0];
    // Rows may be written with or without spaces between the keys, so '. . . . .' and '.....' both
    // count as one row of five. This fixture mixes the two.
    ASSERT_EQ(l0.rows(), 8u);
    // The text's last line is row 0; overlay comes from the tile.
    EXPECT_EQ(l0.cells[0].tile, 1);
    EXPECT_EQ(l0.cells[0].flags, 1);
    EXPECT_EQ(l0.cells[1].tile, 0);
    // Cells lie row by row, five to a row, from row 0 up. Row 7, column 2 is therefore cell 37,
    // the 'o' in the first map line of the text.
    EXPECT_EQ(l0.cells[7 * 5 + 2].tile, 1);
    EXPECT_EQ(level.layers[1].cells[0].flags, 0);
    // 8 rows release records 0 and 1; spawns keep their file order.
    ASSERT_EQ(level.waves.size(), 2u);
    ASSERT_EQ(level.waves[0].size(), 2u);
    // The bunker is the third wave line but the second spawn of record 0: lines are grouped by
    // record, and the record 1 line between them does not disturb the order.
    EXPECT_EQ(level.waves[0][1].type, 6);
    EXPECT_EQ(level.waves[1][0].type, 4);
    // Coordinates are kept as 16-bit words, so -5 becomes 65536 - 5 = 65531, which is 0xFFFB.
    EXPECT_EQ(level.waves[1][0].x, 0xFFFB);

    const std::string bin = level_encode(level);
    // The waves, then the first tile; the rest is checked by the round trip.
    bytes expect = build_level(level_desc{
        .waves = {{{3, 10, 162}, {6, 256, 238}}, {{4, 0xFFFB, 143}}},
        .tiles = {{"GRASS", 0}},
        .tile_count = 3});
    // The level described above has tiles but no layers, while the real one goes on with two more
    // tiles. Dropping the count leaves a pure prefix that ends after GRASS.
    expect.resize(expect.size() - 2);  // no layer count
    // Must be an ASSERT: the next line steps an iterator expect.size() bytes into bin, which would
    // run past the end of a shorter one.
    ASSERT_GE(bin.size(), expect.size());
    EXPECT_EQ(bytes(bin.begin(), bin.begin() + static_cast<long>(expect.size())), expect);

    level_data back;
    ASSERT_TRUE(level_decode(reinterpret_cast<const uint8_t*>(bin.data()), bin.size(), "b", &back, &err))
        << error_text(err);
    // Compares encoded bytes rather than level_data, so whatever the decoder lost or changed that
    // the file format holds shows up here.
    EXPECT_EQ(level_encode(back), bin);
}

// The level picture frames each spawn in its object's collision rectangle,
// and the text's names are the game's spawn types.
TEST(level_tool, spawn_kinds_match_the_game_templates) {
    std::vector<uint16_t> types;
    for (const spawn_kind& k : spawn_kinds()) {
        // These two range checks stop the test before k.type is used as an index into
        // object_templates.
        ASSERT_GE(k.type, SPAWN_SHIP) << k.name;
        ASSERT_LE(k.type, SPAWN_LOGO) << k.name;
        types.push_back(k.type);
        const object_template& t = object_templates[k.type];
        if (t.w == 0) continue;  // the explosion has no rectangle
        EXPECT_EQ(k.width, t.w) << k.name;
        EXPECT_EQ(k.height, t.h) << k.name;
    }
    // Comparing the whole list also catches a kind that is missing, doubled or out of order, which
    // the checks inside the loop cannot see.
    EXPECT_EQ(types, (std::vector<uint16_t>{SPAWN_SHIP, SPAWN_SHOT, SPAWN_DART, SPAWN_SAUCER,
                                            SPAWN_EXPLOSION, SPAWN_BUNKER, SPAWN_BONUS,
                                            SPAWN_LOGO}));
}

TEST(level_tool, faults_name_their_line) {
    struct row {
        std::string text;
        std::string message;
    };
    const std::string tiles = "tiles\n . A raw\n r B rle\n";
    const std::string rows7 = ".....\n.....\n.....\n.....\n.....\n.....\n.....\n";
    const row rows[] = {
        {"hello\n", "x:1: 'hello' outside a section: begin with 'tiles', 'layer 0', 'layer 1' or 'waves'"},
        {"tiles\n . A\n", "x:2: a tile is KEY NAME raw|rle [overlay]"},
        {"tiles\n .. A raw\n", "x:2: the key '..' must be one character"},
        {"tiles\n . A raw\n . B raw\n", "x:3: the key '.' is already tile 0"},
        {"tiles\n . TOOLONGNAME raw\n", "x:2: the tile name 'TOOLONGNAME' must have 1 to 8 letters, digits, '_' or '-'"},
        {"tiles\n . A big\n", "x:2: the form 'big' must be 'raw' (decoded at load) or 'rle'"},
        {"tiles\n . A raw over\n", "x:2: expected 'overlay', not 'over'"},
        {tiles + "layer 2\n", "x:4: a layer section is 'layer 0' or 'layer 1'"},
        {tiles + "layer 1\n", "x:4: layer 1 must come after layer 0"},
        {tiles + "layer 0\n....\n", "x:5: a map row has 5 keys, this one has 4"},
        {tiles + "layer 0\n" + rows7 + "..q..\n", "x:12: unknown tile key 'q' in column 3"},
        {tiles + "layer 0\n" + rows7 + "layer 1\n..r..\n", "x:13: tile B is rle: layer 1 shows only raw tiles"},
        {tiles + "layer 0\n" + rows7 + "layer 0\n", "x:12: layer 0 is given twice"},
        {tiles + "layer 0\n" + rows7 + "waves\n 0 dart 1\n", "x:13: a spawn is RECORD TYPE X Y"},
        {tiles + "layer 0\n" + rows7 + "waves\n 0 boat 1 2\n",
         "x:13: unknown type 'boat': a number or one of ship shot dart saucer explosion bunker bonus logo"},
        {tiles + "layer 0\n" + rows7 + "waves\n 0 3 70000 2\n", "x:13: x '70000' is not a 16-bit value"},
        {tiles + "layer 0\n" + rows7 + "waves\n 1 3 0 0\n",
         "x:13: record 1 is never released: with 7 rows in layer 0 the game releases records 0 to 0"},
        {"layer 0\n.....\n", "x:2: the level has no tiles section or no tiles"},
        {tiles, "x:3: the level needs the rows of layer 0"},
    };
    for (const row& r : rows) {
        level_data level;
        tool_error err;
        // A fault in one line is reported at that line; a missing section has no line of its own
        // and is reported at the last line of the text, as in the final two rows.
        EXPECT_FALSE(level_parse_text(r.text, "x", &level, &err)) << r.text;
        EXPECT_EQ(error_text(err), r.message) << r.text;
    }
}

TEST(level_tool, the_loaders_limits_hold) {
    // 63 raw tiles are one more than the game decodes.
    std::string text = "tiles\n";
    // The 65 keys are all different, so the 63 tiles fail for their number and not for a repeated
    // key.
    const std::string keys = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!$%";
    for (int i = 0; i < 63; ++i) text += std::string(" ") + keys[i] + " T" + std::to_string(i) + " raw\n";
    level_data level;
    tool_error err;
    EXPECT_FALSE(level_parse_text(text, "x", &level, &err));
    EXPECT_EQ(error_text(err), "x:64: more than 62 raw tiles: the game decodes at most 62");

    // A wave script past 16384 bytes: 2 + 2 + 6 n > 16384 from n = 2731.
    text = "tiles\n . A raw\nlayer 0\n";
    for (int r = 0; r < 7; ++r) text += ".....\n";
    text += "waves\n";
    // 2731 spawns give 4 + 6 * 2731 = 16390 bytes. One fewer gives exactly 16384, which still
    // fits.
    for (int i = 0; i < 2731; ++i) text += " 0 3 0 0\n";
    EXPECT_FALSE(level_parse_text(text, "x", &level, &err));
    // rfind with position 0 asks whether the text starts with 'x:'. The line number is left open
    // here, and only the figures are checked.
    EXPECT_EQ(error_text(err).rfind("x:", 0), 0u);
    EXPECT_NE(error_text(err).find("the wave script takes 16390 bytes; the game holds 16384"), std::string::npos);

    // The binary reader holds a damaged entry to the same limits.
    struct row {
        bytes data;
        const char* message;
    };
    layer_desc bad_cell = plain_layer(1);
    // The level that uses this layer has one tile, number 0, so tile 1 is the smallest number out
    // of range.
    bad_cell.cells[3] = cell(1);
    const row rows[] = {
        {build_level({.tile_count = 1025}), "b: offset 4: more than 1024 tiles"},
        {build_level({.tiles = {{"A", 0}}, .layers = {bad_cell}}),
         "b: offset 30: layer 0 row 0 names tile 1 of 1"},
        {build_level({.layer_count = 3}), "b: offset 6: a level has 1 or 2 layers, not 3"},
        {{6, 0, 3, 0}, "b: offset 4: the wave script is cut short"},
    };
    for (const row& r : rows) {
        // The binary has no lines, so these messages give a byte offset in place of a line number.
        EXPECT_FALSE(level_decode(r.data.data(), r.data.size(), "b", &level, &err));
        EXPECT_EQ(error_text(err), r.message);
    }
}

}  // namespace
