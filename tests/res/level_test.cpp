// SPDX-License-Identifier: GPL-2.0-or-later
// The level loader: the fields of "LEVEL.YAT" in their order, the tiles it
// decodes, and the message for every way in which a level can be damaged.

#include <cstring>

#include "app/app.h"
#include "res/level.h"
#include "res/rhf.h"
#include "res/scroll.h"
#include "tests/support/harness.h"
#include "tests/support/level_fixture.h"

namespace {

// Packs small levels into an archive and checks what level_load leaves in the wave script, tile
// table, maps and scroll records, or which boxes it shows. Good levels go through load(), which
// opens the archive and calls the loader directly; the damaged ones run the whole start-up through
// sim_run, since there the boxes and the pass count are what matter. The loader writes to globals,
// so tests that loop over a table reset the app and the simulator before each row. The damaged
// rows start from good_level(), which is run last to prove that the base itself loads.
class level_test : public game_test {
protected:
    // The archive and the level, loaded as start-up loads them.
    bool load(const std::vector<archive_item>& items) {
        install(items);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns
        // bool. The order is fixed: the directory has to be open before the data is read, and the
        // data in memory before level_load looks anything up.
        EXPECT_NE(rhf_open(), 0);
        EXPECT_EQ(rhf_load(), 0);
        // This path skips start-up, so the pointers to the two maps are set by hand before the
        // loader runs.
        layer_cells[0] = layer_map[0];
        layer_cells[1] = layer_map[1];
        return level_load();
    }
};

// Row y has colour 40 + y and the hole spans columns 10 to 19, so a decoder that shifts or drops a
// row or a column changes the bytes.
const tile_art decoded_art = stripes(40, 128, 10, 20);  // a hole of colour 0
// Only 64 rows high and see-through in columns 32 to 95. It stands in for run-length tiles, which
// may be lower than 128 rows.
const tile_art windowed_art = stripes(100, 64, 32, 96);

// Copies decoded slot k: four bytes of width and height, then 128 rows of 128 pixels. That is the
// layout encode_raw gives a tile of full height, so the two compare byte for byte.
bytes slot(uint32_t k) {
    const uint8_t* p = patch_zone + k * PATCH_SLOT_SIZE;
    return bytes(p, p + 4 + 128 * 128);
}

std::vector<map_cell> cells_of(const map_cell* at, size_t n) {
    return std::vector<map_cell>(at, at + n);
}

bool all_zero(const map_cell* at, size_t n) {
    // The unused byte counts too: cells past the level's rows have to be zero in all their fields,
    // not just in the tile index.
    for (size_t i = 0; i < n; ++i) {
        if (at[i].flags || at[i].unused || at[i].tile) return false;
    }
    return true;
}

TEST_F(level_test, reads_every_field_in_file_order) {
    level_desc level;
    level.waves = {{}, {{3, 100, 50}, {4, 200, 300}}};
    // Flags 0 to 3 show that bit 0 alone decides: 1 and 3 stay run-length, 0 and 2 are decoded.
    // DECODE08 fills the eight-byte name field, leaving no room for a closing zero.
    level.tiles = {{"ROCK", 1}, {"DECODE08", 0}, {"DECODE08", 2}, {"ROCK", 3}};
    std::vector<map_cell> cells0;
    for (uint16_t i = 0; i < 7 * 5; ++i) {
        // 0xFE sets all bits but bit 0, and the unused byte carries the index, so a loader that
        // masks the flags or drops the unused byte fails the comparison. i % 4 keeps the tile
        // index below the count of four.
        cells0.push_back(map_cell{static_cast<uint8_t>(i % 3 == 0 ? 1 : 0xFE),
                                  static_cast<uint8_t>(i), static_cast<uint16_t>(i % 4)});
    }
    const std::vector<map_cell> cells1(15, cell(1));
    level.layers = {{7, cells0}, {3, cells1}};

    // Junk in all the fields tells those the loader sets from those it leaves alone: the delay
    // pairs 7, 9 and 6, 8 must still be there afterwards.
    scroll_layers[0] = scroll_layer{99, 5, 9, 7, 9, 4};
    scroll_layers[1] = scroll_layer{99, 5, 9, 6, 8, 4};
    ASSERT_TRUE(load({{"PALETTE.PAL", test_palette()},
                      {"LEVEL.YAT", build_level(level)},
                      {"ROCK.HPX", encode_rle(windowed_art)},
                      {"DECODE08.HPX", encode_rle(decoded_art)}}));
    EXPECT_TRUE(sim_boxes().empty());

    // Numbers are 16 bits, low byte first, so 300 is 0x2C, 1. A record is its spawn count and then
    // three numbers for each spawn, which makes 2 + 2 + 2 + 12 = 18 bytes here.
    const bytes script = {0, 0,  // the empty record the loader puts first
                          0, 0,  // record 0
                          2, 0, 3, 0, 100, 0, 50, 0, 4, 0, 200, 0, 0x2C, 1};
    EXPECT_EQ(bytes(wave_script, wave_script + wave_script_end), script);
    // The cursor starts just behind the two bytes of the empty record, at record 0.
    EXPECT_EQ(wave_cursor, 2u);

    EXPECT_EQ(tile_count, 4);
    EXPECT_EQ(tile_table[0].rle, 1);
    EXPECT_EQ(tile_table[1].rle, 0);
    EXPECT_EQ(tile_table[2].rle, 0);
    EXPECT_EQ(tile_table[3].rle, 1);
    // Run-length tiles are used where they lie in the archive's data, without a copy, so that data
    // has to stay in memory as long as the level does.
    EXPECT_EQ(tile_table[0].image, rhf_find("ROCK.HPX"));
    EXPECT_EQ(tile_table[3].image, rhf_find("ROCK.HPX"));
    // Each decoded entry has its own slot, even for the same image.
    EXPECT_EQ(tile_table[1].image, patch_zone);
    EXPECT_EQ(tile_table[2].image, patch_zone + PATCH_SLOT_SIZE);
    EXPECT_EQ(slot(0), encode_raw(decoded_art));
    EXPECT_EQ(slot(1), encode_raw(decoded_art));

    EXPECT_EQ(cells_of(layer_map[0], 35), cells0);
    EXPECT_EQ(cells_of(layer_map[1], 15), cells1);
    EXPECT_TRUE(all_zero(layer_map[0] + 35, MAX_ROWS * 5 - 35));
    EXPECT_TRUE(all_zero(layer_map[1] + 15, MAX_ROWS * 5 - 15));

    // rows, pos 0, speed 2 - i, delays as they were, row 0.
    const scroll_layer& a = scroll_layers[0];
    const scroll_layer& b = scroll_layers[1];
    EXPECT_EQ(std::vector<int>({a.rows, a.pos, a.speed, a.delay, a.delay_left, a.row}),
              std::vector<int>({7, 0, 2, 7, 9, 0}));
    EXPECT_EQ(std::vector<int>({b.rows, b.pos, b.speed, b.delay, b.delay_left, b.row}),
              std::vector<int>({3, 0, 1, 6, 8, 0}));
    EXPECT_EQ(layer_count, 2);
}

TEST_F(level_test, wave_counts_of_5_or_less_hold_no_records) {
    struct row {
        // The stored count runs five ahead of the records: 6 means one record, and 5, 3 or 0 mean
        // none.
        int32_t wave_count;
        std::vector<wave_record> waves;
        // Two bytes for the empty record, then 2 + 6 per spawn for each record; one record with
        // one spawn ends at 2 + 2 + 6 = 10.
        uint32_t script_end;
    };
    // A record of 2730 spawns takes 16382 bytes: with the empty record in
    // front the script fills its 16384 bytes exactly.
    const wave_record full(2730, wave_spawn{7, 8, 9});
    const row rows[] = {
        {0, {}, 2}, {3, {}, 2}, {5, {}, 2}, {6, {{}}, 4},
        {6, {{{1, 2, 3}}}, 10}, {6, {full}, WAVE_SCRIPT_SIZE},
    };
    for (const row& r : rows) {
        tav_reset();
        sim_reset();
        level_desc level;
        level.wave_count = r.wave_count;
        level.waves = r.waves;
        level.tiles = {{"T0", 1}};
        level.layers = {plain_layer(8)};
        ASSERT_TRUE(load({{"LEVEL.YAT", build_level(level)},
                          {"T0.HPX", encode_rle(windowed_art)}}))
            << r.wave_count << ": " << (box_lines().empty() ? "" : box_lines()[0]);
        EXPECT_EQ(wave_script_end, r.script_end) << r.wave_count;
        EXPECT_EQ(tile_count, 1);
        EXPECT_EQ(scroll_layers[0].rows, 8);
    }
}

// Only decoded tiles take slots: 100 tiles of which 62 are decoded fit.
TEST_F(level_test, sixty_two_decoded_tiles_among_a_hundred_fit) {
    level_desc level;
    // Run-length and decoded tiles alternate, then the last 24 are decoded.
    for (int i = 0; i < 100; ++i) {
        // Odd tiles below 76 are run-length, 38 of them. The 38 even ones and the last 24 remain
        // to be decoded, 62 in all.
        level.tiles.push_back({"T", static_cast<uint16_t>(i < 76 && i % 2 ? 1 : 0)});
    }
    int decoded = 0;
    for (const tile_desc& t : level.tiles) decoded += (t.flags & 1) == 0;
    ASSERT_EQ(decoded, 62);
    level.layers = {plain_layer(8, 99)};
    ASSERT_TRUE(load({{"LEVEL.YAT", build_level(level)},
                      {"T.HPX", encode_rle(decoded_art)}}));
    // k moves on only at decoded tiles: tile 1 is skipped, so tile 2 is expected in slot 1, not
    // slot 2.
    uint32_t k = 0;
    for (int i = 0; i < 100; ++i) {
        if (tile_table[i].rle) continue;
        EXPECT_EQ(tile_table[i].image, patch_zone + k * PATCH_SLOT_SIZE) << i;
        ++k;
    }
    EXPECT_EQ(slot(61), encode_raw(decoded_art));
}

// A level with one layer leaves layer 1's map and record at zero.
TEST_F(level_test, one_layer_leaves_layer_1_zero) {
    level_desc level;
    level.tiles = {{"T0", 0}, {"T1", 1}};
    level.layers = {plain_layer(3, 1)};
    ASSERT_TRUE(load({{"LEVEL.YAT", build_level(level)},
                      {"T0.HPX", encode_rle(decoded_art)},
                      {"T1.HPX", encode_rle(windowed_art)}}));
    EXPECT_EQ(layer_count, 1);
    EXPECT_TRUE(all_zero(layer_map[1], MAX_ROWS * 5));
    EXPECT_EQ(scroll_layers[1].rows, 0);
    // A loaded layer 1 would get speed 2 - 1 = 1, so 0 shows that its record was not filled in.
    EXPECT_EQ(scroll_layers[1].speed, 0);
}

// ---- damaged levels -------------------------------------------------------

// A level that loads: one wave, a decoded tile and a run-length tile, two
// layers.
level_desc good_level() {
    level_desc level;
    level.waves = {{{3, 10, 20}}};
    level.tiles = {{"T0", 0}, {"T1", 1}};
    std::vector<map_cell> cells(8 * 5, cell(1));
    cells[2] = cell(1, true);
    level.layers = {{8, cells}, plain_layer(6, 0)};
    return level;
}

std::vector<archive_item> game_with(const bytes& level) {
    // The damaged rows pick items by their position: 1 is the level, 2 the decoded tile, 3 the
    // run-length tile. A change of order here would damage the wrong one.
    return {{"PALETTE.PAL", test_palette()},
            {"LEVEL.YAT", level},
            {"T0.HPX", encode_rle(decoded_art)},
            {"T1.HPX", encode_rle(windowed_art)}};
}

bytes cut(bytes b, size_t n) {
    b.resize(n);
    return b;
}

template <typename F>
bytes with(F change) {
    // Each call changes a fresh good_level(), so no row sees another row's damage.
    level_desc level = good_level();
    change(level);
    return build_level(level);
}

struct damage_row {
    const char* what;
    std::vector<archive_item> items;
    // The text of the first box without its "TAV error: " prefix.
    const char* message;
    // The size of the allocation to refuse; 0 refuses none.
    uint32_t refused_alloc = 0;
};

TEST_F(level_test, every_damaged_level_ends_start_up_with_its_message) {
    const bytes good = build_level(good_level());
    ASSERT_EQ(good.size(), 318u);  // the cuts below are placed by this layout
    auto tile = [](uint16_t w, uint16_t h) {
        tile_art art = decoded_art;
        art.width = w;
        art.height = h;
        return encode_rle(art);
    };
    bytes short_rows = encode_rle(stripes(40, 128, 0, 0, 4));
    short_rows[4] = 0x81;  // the first row covers 127 of its 128 pixels
    bytes long_row = encode_rle(windowed_art);
    long_row.insert(long_row.begin() + 4, {0xFF, 9});  // 129 pixels
    std::vector<archive_item> lower_case = game_with(good);
    lower_case[3].name = "t1.HPX";
    std::vector<archive_item> no_level = game_with(good);
    no_level.erase(no_level.begin() + 1);
    auto wide_rle = [](uint16_t w) {
        tile_art art = windowed_art;
        art.width = w;
        return encode_rle(art);
    };
    auto replace = [&](size_t i, const bytes& image) {
        std::vector<archive_item> items = game_with(good);
        items[i].data = image;
        return items;
    };
    std::vector<archive_item> wide_named =
        game_with(with([](level_desc& l) { l.tiles[1].name = "T\x7f"; }));
    wide_named[3] = {"T\x7f.HPX", wide_rle(129)};

    const std::vector<damage_row> rows = {
        {"no level", no_level, "! failed to get level.yat resource"},
        {"no memory for the script", game_with(good), "! failed to alloc wave_script",
         WAVE_SCRIPT_SIZE},
        {"no memory for the tiles", game_with(good), "! failed to alloc patch_zone",
         PATCH_ZONE_SIZE},
        {"missing tile", game_with(with([](level_desc& l) { l.tiles[1].name = "T2"; })),
         "T2.HPX"},
        {"tile in another case", lower_case, "T1.HPX"},
        {"missing 8-letter tile",
         game_with(with([](level_desc& l) { l.tiles[0].name = "ABCDEFGH"; })),
         "ABCDEFGH.HPX"},
        {"damaged run-length tile", replace(3, long_row), "T1.HPX"},
        {"damaged decoded tile", replace(2, cut(encode_rle(decoded_art), 300)), "T0.HPX"},
        // Names come from the file: bytes outside 32..126 never reach the box
        // as they are.
        {"missing tile with control bytes in its name",
         game_with(with([](level_desc& l) { l.tiles[1].name = "\x1b[31mX\xff"; })),
         "\\x1B[31mX\\xFF.HPX"},
        {"too wide tile with a control byte in its name", wide_named, "! tile T\\x7F.HPX is wider than 128 pixels"},
        {"run-length tile 129 wide", replace(3, wide_rle(129)),
         "! tile T1.HPX is wider than 128 pixels"},
        {"run-length tile 640 wide", replace(3, wide_rle(640)),
         "! tile T1.HPX is wider than 128 pixels"},
        {"decoded tile 127 wide", replace(2, tile(127, 128)),
         "! tile T0.HPX is not 128 pixels wide"},
        {"decoded tile 129 high", replace(2, tile(128, 129)),
         "! tile T0.HPX is higher than 128 rows"},
        {"decoded tile with a short row", replace(2, short_rows),
         "! tile T0.HPX has rows short of 128 pixels"},
        {"1025 tiles",
         game_with(with([](level_desc& l) { l.tiles.resize(1025, {"T1", 1}); })),
         "! more than 1024 tiles"},
        {"63 tiles to decode",
         game_with(with([](level_desc& l) { l.tiles.resize(64, {"T0", 0}); })),
         "! more than 62 tiles to decode"},
        {"no tiles",
         game_with(with([](level_desc& l) {
             l.tiles.clear();
             l.layers = {plain_layer(0), plain_layer(0)};
         })),
         "! level.yat has no tiles"},
        {"3 layers",
         game_with(with([](level_desc& l) { l.layers.push_back(plain_layer(1)); })),
         "! more than 2 layers"},
        {"1025 rows",
         game_with(with([](level_desc& l) { l.layers[1] = plain_layer(1025, 1); })),
         "! more than 1024 rows in a layer"},
        {"tile index = tile count",
         game_with(with([](level_desc& l) { l.layers[1].cells[29].tile = 2; })),
         "! tile index not below the tile count"},
        {"script of 16386 bytes",
         game_with(with([](level_desc& l) {
             l.waves = {wave_record(2730, wave_spawn{1, 1, 1}), {}};
         })),
         "! wave script longer than 16384 bytes"},
        {"cut in the wave count", game_with(cut(good, 1)),
         "! level.yat ends inside the wave script"},
        {"cut in a spawn count", game_with(cut(good, 3)),
         "! level.yat ends inside the wave script"},
        {"cut in a spawn", game_with(cut(good, 9)),
         "! level.yat ends inside the wave script"},
        {"spawns past the end",
         game_with(with([](level_desc& l) { l.wave_count = 300; })),
         "! level.yat ends inside the wave script"},
        {"cut in the tile count", game_with(cut(good, 11)),
         "! level.yat ends inside the tile list"},
        {"cut in a tile entry", game_with(cut(good, 31)),
         "! level.yat ends inside the tile list"},
        {"cut before the layers", game_with(cut(good, 32)),
         "! level.yat ends before its layers"},
        {"cut in a row count", game_with(cut(good, 35)),
         "! level.yat ends inside a layer"},
        {"cut in layer 0's cells", game_with(cut(good, 100)),
         "! level.yat ends inside a layer"},
        {"cut in layer 1's cells", game_with(cut(good, 317)),
         "! level.yat ends inside a layer"},
        {"rows past the end",
         game_with(cut(with([](level_desc& l) { l.layers[1].rows = 7; }), 318)),
         "! level.yat ends inside a layer"},
    };
    for (const damage_row& r : rows) {
        tav_reset();
        sim_reset();
        install(r.items);
        if (r.refused_alloc) sim_fail_alloc(r.refused_alloc);
        sim_set_frame_limit(1);
        EXPECT_EQ(sim_run(), 1) << r.what;
        const std::vector<std::string> boxes = {
            std::string("TAV error: ") + r.message, "TAV error: level_load faible"};
        EXPECT_EQ(box_lines(), boxes) << r.what;
        EXPECT_EQ(sim_passes(), 0u) << r.what;
    }

    // And the level they were all made from starts the game.
    tav_reset();
    sim_reset();
    install(game_with(good));
    sim_set_frame_limit(1);
    EXPECT_EQ(sim_run(), 0);
    EXPECT_EQ(box_lines(), std::vector<std::string>{});
    EXPECT_EQ(sim_passes(), 1u);
}

}  // namespace
