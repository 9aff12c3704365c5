// SPDX-License-Identifier: GPL-2.0-or-later
// The game's own content, as the build packed it: every entry the game
// names is there with the size its templates expect and passes the game's
// image check; the level keeps every limit of the loader; the sources come
// back pixel for pixel; and the game plays a whole cycle of it.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "core/state.h"
#include "game/objects.h"
#include "platform/sim/script.h"
#include "res/level.h"
#include "res/scroll.h"
#include "tests/support/harness.h"
#include "tests/support/process.h"
#include "tools/font.h"
#include "tools/hpx.h"
#include "tools/level.h"
#include "tools/manifest.h"
#include "tools/rhf.h"
#include "tools/sfx.h"
#include "tools/vrk.h"
#include "video/sprite.h"

namespace {

using namespace tool;

const std::string archive_path = std::string(TAV_BINARY_DIR) + "/game/nur.rhf";
const std::string manifest_path = std::string(TAV_SOURCE_DIR) + "/content/manifest.txt";

class content_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        archive = new rhf_archive;
        tool_error err;
        loaded = rhf_load_file(archive_path, archive, &err);
        if (!loaded) load_error = error_text(err);
    }
    static void TearDownTestSuite() {
        delete archive;
        archive = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(loaded) << load_error; }
    static const rhf_record& entry(const std::string& name) {
        static const rhf_record none{};
        const rhf_record* r = archive->find(name);
        return r ? *r : none;
    }
    static image8 image(const std::string& name) {
        const rhf_record& r = entry(name);
        image8 im;
        bool full = false;
        std::string why;
        EXPECT_TRUE(hpx_decode(archive->bytes(r), r.size, &im, &full, &why)) << name << ": " << why;
        return im;
    }
    static level_data level() {
        const rhf_record& r = entry("LEVEL.YAT");
        level_data l;
        tool_error err;
        EXPECT_TRUE(level_decode(archive->bytes(r), r.size, "LEVEL.YAT", &l, &err)) << error_text(err);
        return l;
    }
    static rhf_archive* archive;
    static bool loaded;
    static std::string load_error;
};

rhf_archive* content_test::archive;
bool content_test::loaded;
std::string content_test::load_error;

TEST_F(content_test, every_image_the_game_names_is_there_in_its_size) {
    struct row {
        const char* name;
        int32_t width, height;
    };
    // An object's image covers its collision rectangle exactly.
    auto shown_as = [](const char* name, uint16_t type) {
        return row{name, object_templates[type].w, object_templates[type].h};
    };
    const row rows[] = {
        shown_as("FLY1.HPX", SPAWN_SHIP),      shown_as("SHOT1.HPX", SPAWN_SHOT),
        shown_as("ENMY2.HPX", SPAWN_DART),     shown_as("ENMY21.HPX", SPAWN_DART),
        shown_as("ENMY3.HPX", SPAWN_SAUCER),   shown_as("ENMY31.HPX", SPAWN_SAUCER),
        shown_as("BONUS_1.HPX", SPAWN_BONUS),  shown_as("NUR_LOGO.HPX", SPAWN_LOGO),
        shown_as("BUNK00.HPX", SPAWN_BUNKER),
        // The explosion and the impact have no rectangle. The impact is
        // placed 18 pixels left of and above the shot it ends.
        {"XP00.HPX", 37, 37},     {"XP01.HPX", 64, 64},      {"XP02.HPX", 64, 64},
        {"XP03.HPX", 64, 64},     {"XP04.HPX", 64, 64},      {"XP05.HPX", 64, 64},
        {"XP06.HPX", 64, 64},     {"XP07.HPX", 64, 64},      {"XP08.HPX", 64, 64},
    };
    for (const row& r : rows) {
        ASSERT_GT(r.width, 0) << r.name;
        const rhf_record* e = archive->find(r.name);
        ASSERT_NE(e, nullptr) << r.name;
        EXPECT_TRUE(hpx_check(archive->bytes(*e), e->size, false)) << r.name;
        const image8 im = image(r.name);
        EXPECT_EQ(im.width, r.width) << r.name;
        EXPECT_EQ(im.height, r.height) << r.name;
        size_t shown = 0;
        for (uint8_t o : im.opaque) shown += o;
        EXPECT_GT(shown, im.opaque.size() / 20) << r.name << " is nearly empty";
    }
    // The hit flashes differ from the enemies they stand for.
    EXPECT_NE(image("ENMY2.HPX").index, image("ENMY21.HPX").index);
    EXPECT_NE(image("ENMY3.HPX").index, image("ENMY31.HPX").index);
}

TEST_F(content_test, palette_first_then_effects_that_sound_and_end_at_the_zero_level) {
    ASSERT_FALSE(archive->records.empty());
    EXPECT_EQ(archive->records[0].offset, 0u);
    EXPECT_EQ(archive->records[0].size, 768u);
    const auto* pal = reinterpret_cast<const uint8_t*>(archive->data.data());
    for (int i = 0; i < 768; ++i) ASSERT_LE(pal[i], 63) << "palette byte " << i;
    EXPECT_EQ(bytes(pal, pal + 3), (bytes{0, 0, 0}));
    EXPECT_EQ(bytes(pal + 45, pal + 48), (bytes{63, 63, 63}));
    // The lengths the game plays them for.
    const std::map<std::string, uint32_t> sounds = {
        {"PEOW01.PCM", 6615}, {"HURT01.PCM", 8441}, {"EXPLOD02.PCM", 26267}};
    for (const auto& [name, size] : sounds) {
        const rhf_record& r = entry(name);
        ASSERT_EQ(r.size, size) << name;
        const std::vector<uint8_t> s(archive->bytes(r), archive->bytes(r) + r.size);
        const sound_facts f = sound_measure(s);
        // Loud, and never at either end of the range.
        EXPECT_GT(f.max - f.min, 150) << name;
        EXPECT_GT(f.min, 0) << name;
        EXPECT_LT(f.max, 255) << name;
        // It ends at the zero level, faded there: no click when it stops.
        EXPECT_EQ(s.back(), 128) << name;
        for (size_t i = s.size() - 10; i < s.size(); ++i) EXPECT_LE(std::abs(s[i] - 128), 4) << name << " " << i;
        // The first quarter is louder than the last: each dies away.
        uint32_t first = 0, last = 0;
        for (size_t i = 0; i < s.size() / 4; ++i) {
            first = std::max<uint32_t>(first, std::abs(s[i] - 128));
            last = std::max<uint32_t>(last, std::abs(s[s.size() - 1 - i] - 128));
        }
        EXPECT_GT(first, 3 * last) << name;
    }
}

// The music as built beside the archive: its instruments, the channels it
// leaves to the effects, the effects it plays with and how long it runs
// before it comes round.
TEST(content_music, the_module_plays_a_minute_on_its_own_channels) {
    std::string file;
    tool_error err;
    ASSERT_TRUE(read_whole_file(std::string(TAV_BINARY_DIR) + "/game/output.vrk", &file, &err)) << error_text(err);
    vrk_module m;
    ASSERT_TRUE(vrk_decode(file, "output.vrk", &m, &err)) << error_text(err);

    uint32_t tempo = 132, speed = 6, instruments = 0, looped = 0;
    std::vector<uint8_t> order;
    std::map<uint8_t, std::vector<std::vector<vrk_entry>>> patterns;
    std::vector<bool> defined(64, false);
    for (const vrk_chunk& c : m.chunks) {
        if (c.tag == 'B') tempo = c.arg;
        if (c.tag == 'S') speed = c.arg;
        if (c.tag == 'O') order = c.payload;
        if (c.tag == 'I') {
            ASSERT_LT(c.arg, 64);
            const vrk_instrument f = vrk_record_fields(c.payload);
            EXPECT_GT(f.length, 1000u) << "instrument " << c.arg + 1;
            EXPECT_LE(f.volume, 64);
            EXPECT_GT(f.c_freq, 4000);
            if (f.loop_end >= f.loop_start + 3) {
                ++looped;
                EXPECT_LE(f.loop_end, f.length);
            }
            defined[c.arg] = true;
            ++instruments;
        }
        if (c.tag == 'P') {
            std::vector<std::vector<vrk_entry>> rows;
            ASSERT_TRUE(vrk_rows(std::vector<uint8_t>(c.payload.begin() + 2, c.payload.end()), &rows))
                << "pattern " << unsigned(c.arg) << " is not 64 rows";
            patterns[c.arg] = rows;
        }
    }
    EXPECT_GE(instruments, 6u);
    EXPECT_GE(looped, 3u) << "the sustained instruments loop";
    EXPECT_GE(tempo, 32u);
    ASSERT_FALSE(order.empty());

    std::map<uint8_t, uint32_t> effects;
    std::map<uint8_t, uint16_t> c_freq;
    for (const vrk_chunk& c : m.chunks) {
        if (c.tag == 'I') c_freq[c.arg + 1] = vrk_record_fields(c.payload).c_freq;
    }
    for (const auto& [number, rows] : patterns) {
        for (const auto& row : rows) {
            for (const vrk_entry& e : row) {
                // The game steps through a sample in 1/256 bytes an output
                // sample, rounded down: each note stays within 10 cents of
                // its pitch only if that step is large enough.
                if (e.control & 32 && e.instrument && e.note < 144 && (e.note & 15) < 12) {
                    static const uint16_t periods[12] = {27392, 25856, 24384, 23040, 21696, 20480,
                                                         19328, 18240, 17216, 16256, 15360, 14496};
                    const uint32_t period = periods[e.note & 15] >> (e.note >> 4);
                    const uint32_t f = c_freq[e.instrument];
                    const double step = double(f * 54784u / (44100 / 8) / period);
                    const double exact = f * 1712.0 / period * 256 / 44100;
                    EXPECT_GT(1200 * std::log2(step / exact), -10.0)
                        << "instrument " << unsigned(e.instrument) << " note " << std::hex << unsigned(e.note);
                }
                // 13 to 15 belong to the sound effects.
                EXPECT_LE(e.channel(), 12) << "pattern " << unsigned(number);
                if (e.control & 32 && e.instrument) {
                    EXPECT_TRUE(e.instrument <= 64 && defined[e.instrument - 1]) << unsigned(e.instrument);
                }
                if (e.control & 64) {
                    EXPECT_LE(e.volume, 64);
                }
                if (e.control & 128) ++effects[e.effect];
            }
        }
    }
    EXPECT_GT(effects[4], 0u) << "volume slides";
    EXPECT_GT(effects[8], 0u) << "vibrato";
    EXPECT_GT(effects[7] + effects[12], 0u) << "tone portamento";
    EXPECT_GT(effects[2] + effects[3], 0u) << "a position jump or a pattern break";

    // Walk the order as the sequencer does, rows and jumps, until it comes
    // back to a place it has been: the time until then.
    const auto samples_per_tick = [](uint32_t t, bool from_effect) {
        return from_effect ? 44100 / ((t * 103) / 256) : 44100 / ((t * 24) / 60);
    };
    double samples = 0;
    uint32_t tick = samples_per_tick(tempo, false);
    std::set<std::pair<uint32_t, uint32_t>> seen;
    uint32_t pos = 0, row = 0;
    while (seen.insert({pos, row}).second) {
        ASSERT_TRUE(patterns.count(order[pos])) << "order entry " << pos << " names no pattern";
        bool leave = row == 63;
        uint32_t next = pos + 1;
        for (const vrk_entry& e : patterns[order[pos]][row]) {
            if (!(e.control & 128)) continue;
            if (e.effect == 1 && e.param && e.param < 48) speed = e.param;
            if (e.effect == 1 && e.param >= 48) tick = samples_per_tick(e.param, true);
            if (e.effect == 2) leave = true, next = e.param + 1u;
            if (e.effect == 3) leave = true;
        }
        samples += double(speed) * tick;
        if (!leave) {
            ++row;
            continue;
        }
        pos = next < order.size() && order[next] < 254 ? next : 0;
        row = 0;
    }
    EXPECT_GE(samples / 44100, 60.0) << "the music comes round after " << samples / 44100 << " s";

    // The score that `vrk dump` prints builds the same bytes.
    vrk_module again;
    ASSERT_TRUE(vrk_parse_score(vrk_dump(m), "dump", &again, &err)) << error_text(err);
    EXPECT_TRUE(vrk_encode(again) == file);
}

TEST_F(content_test, the_level_keeps_the_loaders_limits_and_lasts_two_minutes) {
    const level_data l = level();
    ASSERT_EQ(l.layers.size(), 2u);
    const uint32_t rows0 = l.layers[0].rows();
    // A row step every 64 frames at 62 a second; a cycle has rows - 5 steps.
    EXPECT_GE((rows0 - 5) * 64 / 62.0, 120.0);
    EXPECT_EQ(l.waves.size(), level_released_records(rows0));
    size_t raw = 0;
    for (const level_tile& t : l.tiles) raw += !t.rle();
    EXPECT_LE(raw, LEVEL_MAX_RAW_TILES);
    EXPECT_LE(l.tiles.size(), LEVEL_MAX_TILES);
    size_t script = 2;
    for (const auto& w : l.waves) script += 2 + 6 * w.size();
    EXPECT_LE(script, LEVEL_SCRIPT_SIZE);

    std::vector<image8> tiles;
    for (const level_tile& t : l.tiles) {
        const rhf_record* e = archive->find(t.name + ".HPX");
        ASSERT_NE(e, nullptr) << t.name;
        EXPECT_TRUE(hpx_check(archive->bytes(*e), e->size, !t.rle())) << t.name;
        tiles.push_back(image(t.name + ".HPX"));
        EXPECT_EQ(tiles.back().width, 128) << t.name;
        EXPECT_EQ(tiles.back().height, 128) << t.name;
    }
    for (size_t li = 0; li < 2; ++li) {
        const level_layer& layer = l.layers[li];
        ASSERT_LE(layer.rows(), LEVEL_MAX_ROWS);
        for (const level_cell& c : layer.cells) {
            ASSERT_LT(c.tile, l.tiles.size());
            const bool holes = std::count(tiles[c.tile].opaque.begin(), tiles[c.tile].opaque.end(), 0) > 0;
            // Layer 1 is drawn from raw tiles only; holes in layer 0 show layer 1.
            if (li == 1) {
                EXPECT_FALSE(l.tiles[c.tile].rle());
            }
            if (li == 0 && holes) {
                EXPECT_TRUE(c.flags & 1) << l.tiles[c.tile].name;
            }
        }
        // The wrap is seamless: the last five rows repeat the first five.
        const size_t n = layer.cells.size();
        for (size_t i = 0; i < 25; ++i) {
            EXPECT_EQ(layer.cells[i].tile, layer.cells[n - 25 + i].tile) << "layer " << li << " cell " << i;
        }
    }

    // Every bunker sits on a bunker site: record k puts it into map row k + 6.
    // A bonus drifts up: it must start on the picture or below it, or it is
    // gone at once.
    uint32_t bunkers = 0, darts = 0, saucers = 0, bonuses = 0;
    for (size_t k = 0; k < l.waves.size(); ++k) {
        for (const level_spawn& s : l.waves[k]) {
            if (s.type == 6) {
                ++bunkers;
                ASSERT_EQ(s.x % 128, 0);
                ASSERT_EQ(s.y, 238);
                const level_cell& c = l.layers[0].cells[(k + 6) * 5 + s.x / 128];
                EXPECT_EQ(l.tiles[c.tile].name, "BSITE") << "bunker of record " << k;
            }
            if (s.type == 7) {
                ++bonuses;
                const int16_t top = static_cast<int16_t>(86 - s.y);
                EXPECT_GE(top, 0) << "bonus of record " << k;
                EXPECT_LE(top, 620) << "bonus of record " << k;
                EXPECT_LE(int16_t(s.x), 640 - 24) << "bonus of record " << k;
            }
            darts += s.type == 3;
            saucers += s.type == 4;
            EXPECT_TRUE(s.type == 3 || s.type == 4 || s.type == 6 || s.type == 7) << "record " << k;
        }
    }
    EXPECT_GE(bunkers, 8u);
    EXPECT_GE(darts, 40u);
    EXPECT_GE(saucers, 30u);
    EXPECT_GE(bonuses, 3u);
}

TEST_F(content_test, the_font_has_every_printable_glyph_and_the_labels_fit) {
    const rhf_record& r = entry("YAT_FONT.DAT");
    font_glyphs font;
    tool_error err;
    ASSERT_TRUE(font_decode(archive->bytes(r), r.size, "YAT_FONT.DAT", &font, &err)) << error_text(err);
    const uint16_t height = font.glyph['A'].height;
    EXPECT_GE(height, 16);
    EXPECT_LE(height, 20);
    for (uint32_t code = 32; code < 127; ++code) {
        const image8& g = font.glyph[code];
        EXPECT_GT(g.width, 0) << "code " << code;
        EXPECT_EQ(g.height, height) << "code " << code;
        uint32_t at = 0;
        std::memcpy(&at, archive->bytes(r) + code * 4, 4);
        EXPECT_TRUE(hpx_check(archive->bytes(r) + at, r.size - at, false)) << "code " << code;
    }
    for (uint32_t code = 0; code < 32; ++code) EXPECT_EQ(font.glyph[code].width, 0) << code;
    // The sheet that `font to-png` draws builds the same font again.
    font_glyphs again;
    image8 sheet;
    std::string why;
    ASSERT_TRUE(font_to_sheet(font, &sheet, &why)) << why;
    ASSERT_TRUE(font_from_sheet(sheet, "sheet", &again, &err)) << error_text(err);
    EXPECT_EQ(font_encode(again), archive->data.substr(r.offset, r.size));
    // The labels are drawn unclipped: they must stay inside the 640 columns.
    EXPECT_LE(516 + font_text_width(font, "test version") - 2, 640u);
    EXPECT_LE(240 + font_text_width(font, "G A M E  O V E R") - 2, 640u);
}

TEST_F(content_test, the_sources_come_back_pixel_for_pixel) {
    std::vector<rhf_item> items;
    std::vector<std::string> sources;
    tool_error err;
    ASSERT_TRUE(manifest_build(manifest_path, &items, &sources, &err)) << error_text(err);
    ASSERT_EQ(items.size(), archive->records.size());
    const std::string tmp = testing::TempDir() + "content_round_trip.png";
    const palette pal = palette_from_bytes(reinterpret_cast<const uint8_t*>(archive->data.data()));
    for (size_t i = 0; i < items.size(); ++i) {
        const rhf_record& rec = archive->records[i];
        EXPECT_EQ(rec.name, items[i].name);
        EXPECT_EQ(archive->data.substr(rec.offset, rec.size), items[i].data) << rec.name << " is stale";
        if (rec.name.size() < 4 || rec.name.compare(rec.name.size() - 4, 4, ".HPX") != 0) continue;
        // HPX back to PNG, and that PNG read again, gives the same pixels.
        const image8 im = image(rec.name);
        ASSERT_TRUE(image_save_png(tmp, im, pal, &err)) << error_text(err);
        image8 again;
        ASSERT_TRUE(image_load_png(tmp, &pal, &again, &err)) << error_text(err);
        EXPECT_EQ(again.opaque, im.opaque) << rec.name;
        for (size_t p = 0; p < im.index.size(); ++p) {
            if (im.opaque[p] && again.index[p] != im.index[p]) {
                ADD_FAILURE() << rec.name << " pixel " << p;
                break;
            }
        }
        EXPECT_EQ(hpx_encode(again, false), items[i].data) << rec.name;
    }
    std::filesystem::remove(tmp);
}

// Every built image through the blitters that draw it, whole and cut on
// each side, against the tools' own decoder: the pixels the image shows
// inside the window, the rest of the screen as it was.
TEST_F(content_test, the_blitters_draw_every_built_image_as_the_tools_decode_it) {
    constexpr int32_t W = 640, H = 600;
    bytes screen(4 + W * H);
    const auto reset_screen = [&] {
        screen[0] = W & 0xFF;
        screen[1] = W >> 8;
        screen[2] = H & 0xFF;
        screen[3] = H >> 8;
        for (size_t i = 4; i < screen.size(); ++i) screen[i] = static_cast<uint8_t>(i * 7);
    };
    using blitter = void (*)(const hpx_sprite*, hpx_sprite*);
    struct place {
        const char* what;
        blitter fn;
        bool sides;  // may stick out at the left and the right
    };
    const place blitters[] = {
        {"blit_rle_clip", blit_rle_clip, true},
        {"blit_rle_vclip", blit_rle_vclip, false},
        {"blit_rle", blit_rle, false},
    };
    size_t images = 0;
    for (const rhf_record& rec : archive->records) {
        if (rec.name.size() < 4 || rec.name.compare(rec.name.size() - 4, 4, ".HPX") != 0) continue;
        ++images;
        const uint8_t* data = archive->bytes(rec);
        const image8 im = image(rec.name);
        const int32_t w = im.width, h = im.height;
        // Whole, then a third cut at the left, right, top and bottom, and a
        // window narrowed to a band as the overlay cells have it.
        struct spot {
            int32_t x, y;
            clip_window clip;
        };
        const int32_t cx = (W - w) / 2, cy = (H - h) / 2;
        const spot spots[] = {
            {cx, cy, {0, H, 0, W}},
            {-w / 3, cy, {0, H, 0, W}},
            {W - w + w / 3, cy, {0, H, 0, W}},
            {cx, -h / 3, {0, H, 0, W}},
            {cx, H - h + h / 3, {0, H, 0, W}},
            {-w / 2, -h / 2, {0, H, 0, W}},
            {cx, cy, {cy + h / 4, cy + h / 2, 0, W}},
        };
        for (const place& b : blitters) {
            for (const spot& s : spots) {
                const bool inside_columns = s.x >= 0 && s.x + w <= W;
                const bool inside_rows = s.y >= s.clip.top && s.y + h <= s.clip.bottom;
                if (!b.sides && !inside_columns) continue;
                if (b.fn == blit_rle && !inside_rows) continue;
                reset_screen();
                bytes want = screen;
                for (int32_t iy = 0; iy < h; ++iy) {
                    for (int32_t ix = 0; ix < w; ++ix) {
                        const int32_t x = s.x + ix, y = s.y + iy;
                        if (!im.opaque[iy * w + ix] || x < 0 || x >= W || y < s.clip.top ||
                            y >= s.clip.bottom) {
                            continue;
                        }
                        want[4 + y * W + x] = im.index[iy * w + ix];
                    }
                }
                clip_rect = s.clip;
                draw_x = s.x;
                draw_y = s.y;
                b.fn(data, screen.data());
                clip_rect = clip_window{};
                ASSERT_TRUE(screen == want) << rec.name << " by " << b.what << " at " << s.x
                                            << ", " << s.y << " rows " << s.clip.top << " to "
                                            << s.clip.bottom;
            }
        }
    }
    EXPECT_GT(images, 40u);
}

// The real game on the simulated platform, in a folder holding the built
// archive, with the demo script's input, for a whole cycle of layer 0 and a
// little more. The wrap comes when layer 0 steps past row rows - 6, at pass
// 64 x (rows - 5), if nothing held the background back.
class content_run_test : public game_test {
protected:
    void SetUp() override {
        game_test::SetUp();
        std::filesystem::copy_file(archive_path, "nur.rhf");
        std::filesystem::copy_file(std::string(TAV_BINARY_DIR) + "/game/output.vrk", "output.vrk");
    }
    const std::string script = std::string(TAV_SOURCE_DIR) + "/docs/demo-input.txt";
    static constexpr uint32_t cycle = (130 - 5) * 64;
};

TEST_F(content_run_test, the_ship_lives_through_a_whole_cycle_takes_bonuses_and_keeps_the_labels) {
    std::ifstream in(script);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<script_event> events;
    std::string error;
    ASSERT_TRUE(parse_script(text, &events, &error)) << error;
    for (const script_event& e : events) {
        // A real mouse stays inside the 640 x 480 client area.
        if (e.msg.message != WM_MOUSEMOVE) continue;
        ASSERT_LT(e.msg.lparam & 0xFFFF, 640u) << "pass " << e.pass;
        ASSERT_LT(e.msg.lparam >> 16, 480u) << "pass " << e.pass;
    }
    for (const script_event& e : events) script_post(e);
    sim_set_frame_limit(cycle + 200);
    uint32_t label_frames = 0, wrap_pass = 0, top_row = 0, first_death = 0, first_bonus = 0;
    uint16_t highest_gun = 0;
    int16_t ship_hp = 0;
    sim_on_frame([&](uint32_t) {
        // The label, when up, lies right of column 516 inside the picture:
        // gold and fire are indices 64 to 79 and 192 to 207.
        const uint8_t* screen = sim_screen();
        bool drawn = false;
        for (int y = 2; y < 22; ++y) {
            for (int x = 80 + 516; x < 80 + 640; ++x) {
                const uint8_t c = screen[y * sim_pitch() + x];
                drawn |= (c >= 64 && c < 80) || (c >= 192 && c < 208);
            }
        }
        label_frames += drawn;
        top_row = std::max<uint32_t>(top_row, scroll_layers[0].row);
        // Back on row 0, with the script read again from its leading empty
        // record.
        if (!wrap_pass && top_row > 100 && scroll_layers[0].row == 0 && wave_cursor == 2) {
            wrap_pass = sim_passes();
        }
        if (!first_death && player_deaths) first_death = sim_passes();
        if (object_pool[0].type == TYPE_SHIP) ship_hp = object_pool[0].hp;
        if (gun_level > highest_gun && !first_bonus) first_bonus = sim_passes();
        highest_gun = std::max(highest_gun, gun_level);
    });
    EXPECT_EQ(sim_run(), 0);
    EXPECT_TRUE(sim_boxes().empty()) << box_lines()[0];
    EXPECT_EQ(sim_passes(), cycle + 200);
    EXPECT_EQ(player_deaths, 0) << "game over at pass " << first_death;
    // Not even rammed: every ram costs hit points.
    EXPECT_EQ(ship_hp, object_templates[SPAWN_SHIP].hp);
    EXPECT_EQ(top_row, 130u - 6);
    EXPECT_NEAR(wrap_pass, cycle, 1) << "layer 0 went up to row " << top_row;
    EXPECT_GT(label_frames, 100u);
    // It takes a bonus, and the gun shows it: the first in the first half
    // of the cycle, the gun at its top by the end.
    EXPECT_GT(first_bonus, 0u);
    EXPECT_LT(first_bonus, cycle / 2);
    EXPECT_EQ(highest_gun, 3);
    EXPECT_EQ(gun_level, 3);
}

TEST_F(content_run_test, tav_headless_plays_the_demo_script_through_a_cycle) {
    const process_result r = run_command(shell_quote(TAV_HEADLESS) + " --frames 8200 --input " +
                                         shell_quote(script) + " --shot 8200:last.png");
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(r.output.find("box:"), std::string::npos) << r.output;
    EXPECT_TRUE(std::filesystem::exists("last.png"));
}

// The README's command for docs/screenshot.png makes that very file.
TEST_F(content_run_test, the_readme_screenshot_command_makes_the_committed_picture) {
    std::ifstream readme(std::string(TAV_SOURCE_DIR) + "/README.md");
    const std::string text((std::istreambuf_iterator<char>(readme)), std::istreambuf_iterator<char>());
    // The command is the one that writes shot.png; other tav-headless
    // commands may come before it.
    const std::string head = "../tav-headless --frames ";
    std::string args;
    for (size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1)) {
        const std::string command =
            text.substr(at + head.size(), text.find('`', at) - at - head.size());
        if (command.find(":shot.png") != std::string::npos) {
            args = command;
            break;
        }
    }
    ASSERT_FALSE(args.empty()) << "no README command writes shot.png";
    const std::string relative = "../../../docs/demo-input.txt";
    const size_t input = args.find(relative);
    ASSERT_NE(input, std::string::npos) << args;
    args.replace(input, relative.size(), shell_quote(script));
    const process_result r = run_command(shell_quote(TAV_HEADLESS) + " --frames " + args);
    ASSERT_EQ(r.exit_code, 0) << r.output;
    auto read = [](const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    };
    const std::string made = read("shot.png");
    ASSERT_FALSE(made.empty());
    EXPECT_TRUE(made == read(std::string(TAV_SOURCE_DIR) + "/docs/screenshot.png"))
        << "docs/screenshot.png is not what the README's command makes";
}

}  // namespace
