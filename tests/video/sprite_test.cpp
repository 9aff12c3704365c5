// SPDX-License-Identifier: GPL-2.0-or-later
// The blitters against hand-made rows and against a per-pixel reference,
// the decoder, and the check that keeps damaged archive images away.

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "res/rhf.h"
#include "tests/support/harness.h"
#include "video/sprite.h"

namespace {

constexpr uint8_t OLD = 0xEE;  // what the destination holds before a blit

// A raw destination of w x h filled with OLD.
bytes canvas(uint16_t w, uint16_t h) {
    bytes b;
    put_u16(b, w);
    put_u16(b, h);
    b.resize(4 + static_cast<size_t>(w) * h, OLD);
    return b;
}

uint8_t px(const bytes& c, int x, int y) {
    return c[4 + static_cast<size_t>(y) * hpx_width(c.data()) + x];
}

// An image whose every row is `row` (the end-of-row pair included).
bytes image(uint16_t w, uint16_t h, const bytes& row) {
    bytes b;
    put_u16(b, w);
    put_u16(b, h);
    for (uint16_t y = 0; y < h; ++y) b.insert(b.end(), row.begin(), row.end());
    return b;
}

using blitter = void (*)(const hpx_sprite*, hpx_sprite*);
struct named_blitter {
    const char* name;
    blitter fn;
};
const named_blitter rle_blitters[] = {
    {"blit_rle", blit_rle},
    {"blit_rle_vclip", blit_rle_vclip},
    {"blit_rle_clip", blit_rle_clip},
};

class sprite_test : public ::testing::Test {
protected:
    void SetUp() override {
        sprite_reset();
        clip_rect = clip_window{0, 600, 0, 640};
    }
    void TearDown() override { sprite_reset(); }
};

const bytes example_row = {0xFD, 0x05, 0x00, 0x02, 0x01, 0x07, 0x00, 0x00};

TEST_F(sprite_test, runs_draw_fill_skip_and_literal_in_every_blitter) {
    for (const named_blitter& b : rle_blitters) {
        bytes dst = canvas(640, 600);
        const bytes img = image(6, 1, example_row);
        draw_x = 10;
        draw_y = 3;
        b.fn(img.data(), dst.data());
        const uint8_t want[] = {OLD, 5, 5, 5, OLD, OLD, 7, OLD};
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(px(dst, 9 + i, 3), want[i]) << b.name << " column " << 9 + i;
        }
        EXPECT_EQ(px(dst, 12, 2), OLD) << b.name;
        EXPECT_EQ(px(dst, 12, 4), OLD) << b.name;
    }
}

TEST_F(sprite_test, fill_bytes_0x80_and_0xff_give_128_and_1) {
    const bytes img = image(129, 2, {0x80, 9, 0xFF, 4, 0, 0});
    for (const named_blitter& b : rle_blitters) {
        bytes dst = canvas(640, 600);
        draw_x = 100;
        draw_y = 0;
        b.fn(img.data(), dst.data());
        for (int y = 0; y < 2; ++y) {
            EXPECT_EQ(px(dst, 99, y), OLD) << b.name;
            for (int x = 100; x < 228; ++x) ASSERT_EQ(px(dst, x, y), 9) << b.name << x;
            EXPECT_EQ(px(dst, 228, y), 4) << b.name;
            EXPECT_EQ(px(dst, 229, y), OLD) << b.name;
        }
    }
    bytes raw(4 + 129 * 2, OLD);
    rle_to_raw(raw.data(), img.data());
    EXPECT_EQ(hpx_width(raw.data()), 129);
    EXPECT_EQ(hpx_height(raw.data()), 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 128; ++x) ASSERT_EQ(raw[4 + y * 129 + x], 9);
        EXPECT_EQ(raw[4 + y * 129 + 128], 4);
    }
}

TEST_F(sprite_test, side_clipping_draws_runs_up_to_the_edges) {
    const bytes img = image(32, 3, {0xE0, 6, 0, 0});  // one fill run of 32
    struct row {
        int32_t x;
        int first;
        int count;
    } rows[] = {{-10, 0, 22}, {620, 620, 20}, {-32, 0, 0}, {640, 0, 0},
                {-31, 0, 1},  {639, 639, 1},  {300, 300, 32}};
    for (const row& r : rows) {
        bytes dst = canvas(640, 600);
        draw_x = r.x;
        draw_y = 10;
        blit_rle_clip(img.data(), dst.data());
        int drawn = 0;
        for (int y = 0; y < 600; ++y) {
            for (int x = 0; x < 640; ++x) {
                if (px(dst, x, y) == OLD) continue;
                ++drawn;
                EXPECT_TRUE(y >= 10 && y < 13 && x >= r.first && x < r.first + r.count)
                    << "draw_x " << r.x << " wrote " << x << "," << y;
            }
        }
        EXPECT_EQ(drawn, 3 * r.count) << "draw_x " << r.x;
    }
}

TEST_F(sprite_test, literal_runs_cut_at_the_sides_keep_their_position) {
    // Two literal runs of 1..8 and 9..16, with a skip between them.
    bytes row = {8, 1, 2, 3, 4, 5, 6, 7, 8, 0, 3, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0, 0};
    const bytes img = image(19, 1, row);
    struct {
        int32_t left, right, x;
        std::vector<std::pair<int, uint8_t>> want;  // column, index
    } cases[] = {
        // Cut inside the first literal: its bytes from the cut on.
        {0, 640, -3, {{0, 4}, {4, 8}, {5, OLD}, {7, OLD}, {8, 9}, {15, 16}}},
        // Cut inside the skip: the second run starts where it belongs.
        {0, 640, -9, {{0, OLD}, {1, OLD}, {2, 9}, {9, 16}, {10, OLD}}},
        // Cut on the right inside the second literal.
        {0, 640, 630, {{630, 1}, {637, 8}, {638, OLD}, {639, OLD}}},
        {0, 640, 625, {{625, 1}, {636, 9}, {639, 12}}},
        // A narrowed window on both sides at once.
        {102, 112, 100, {{101, OLD}, {102, 3}, {107, 8}, {108, OLD}, {110, OLD},
                         {111, 9}, {112, OLD}}},
    };
    for (const auto& c : cases) {
        bytes dst = canvas(640, 4);
        clip_rect = clip_window{0, 4, c.left, c.right};
        draw_x = c.x;
        draw_y = 1;
        blit_rle_clip(img.data(), dst.data());
        for (const auto& [x, v] : c.want) {
            EXPECT_EQ(px(dst, x, 1), v) << "draw_x " << c.x << " column " << x;
        }
        EXPECT_EQ(px(dst, 0, 0), OLD);
    }
}

TEST_F(sprite_test, rows_cut_at_top_and_bottom) {
    // Row r is one fill run of colour r + 1, with a literal and a skip to
    // make the rows that are stepped over longer than two bytes.
    bytes img;
    put_u16(img, 8);
    put_u16(img, 40);
    for (uint8_t r = 0; r < 40; ++r) {
        for (uint8_t b : {uint8_t(0xFC), uint8_t(r + 1), uint8_t(0), uint8_t(1), uint8_t(3),
                          r, r, r, uint8_t(0), uint8_t(0)}) {
            img.push_back(b);
        }
    }
    ASSERT_TRUE(hpx_check(img.data(), static_cast<uint32_t>(img.size()), true));
    struct {
        int32_t y;
        int first_row;  // image row at destination row `dest`
        int dest;
        int rows;
    } cases[] = {{-15, 15, 0, 25}, {580, 0, 580, 20}, {-40, 0, 0, 0}, {600, 0, 0, 0},
                 {-39, 39, 0, 1}, {599, 0, 599, 1}, {100, 0, 100, 40}};
    for (blitter fn : {blit_rle_vclip, blit_rle_clip}) {
        for (const auto& c : cases) {
            bytes dst = canvas(640, 600);
            draw_x = 50;
            draw_y = c.y;
            fn(img.data(), dst.data());
            for (int y = 0; y < 600; ++y) {
                const bool in = y >= c.dest && y < c.dest + c.rows;
                const uint8_t want = in ? static_cast<uint8_t>(c.first_row + y - c.dest + 1) : OLD;
                ASSERT_EQ(px(dst, 50, y), want) << "draw_y " << c.y << " row " << y;
                ASSERT_EQ(px(dst, 54, y), OLD);
                ASSERT_EQ(px(dst, 55, y), in ? c.first_row + y - c.dest : OLD);
            }
        }
    }
}

TEST_F(sprite_test, raw_tile_honours_top_and_bottom) {
    bytes tile;
    put_u16(tile, 128);
    put_u16(tile, 128);
    for (int r = 0; r < 128; ++r) {
        for (int x = 0; x < 128; ++x) tile.push_back(static_cast<uint8_t>(r ^ x));
    }
    bytes dst = canvas(640, 600);
    clip_rect.top = 100;
    clip_rect.bottom = 228;
    draw_x = 256;
    draw_y = 50;
    blit_raw(tile.data(), dst.data());
    for (int y = 0; y < 600; ++y) {
        for (int x : {255, 256, 300, 383, 384}) {
            const bool in = y >= 100 && y < 178 && x >= 256 && x < 384;
            const uint8_t want = in ? static_cast<uint8_t>((y - 50) ^ (x - 256)) : OLD;
            ASSERT_EQ(px(dst, x, y), want) << x << "," << y;
        }
    }
    // Wholly above or below the window: nothing.
    for (int32_t y : {-28, 228, 300}) {
        bytes other = canvas(640, 600);
        draw_y = y;
        blit_raw(tile.data(), other.data());
        EXPECT_EQ(other, canvas(640, 600)) << y;
    }
}

TEST_F(sprite_test, decoding_turns_skips_into_zero_and_fills_the_slot_exactly) {
    const bytes img = image(6, 3, example_row);
    bytes raw(4 + 6 * 3 + 8, OLD);
    rle_to_raw(raw.data(), img.data());
    const bytes want = {6, 0, 3, 0, 5, 5, 5, 0, 0, 7, 5, 5, 5, 0, 0, 7, 5, 5, 5, 0, 0, 7,
                        OLD, OLD, OLD, OLD, OLD, OLD, OLD, OLD};
    EXPECT_EQ(raw, want);

    bytes empty = image(6, 0, {});
    bytes header(4 + 8, OLD);
    rle_to_raw(header.data(), empty.data());
    EXPECT_EQ(header, (bytes{6, 0, 0, 0, OLD, OLD, OLD, OLD, OLD, OLD, OLD, OLD}));
}

TEST_F(sprite_test, rows_that_end_at_once_draw_nothing) {
    const bytes img = image(20, 10, {0, 0});
    for (const named_blitter& b : rle_blitters) {
        bytes dst = canvas(640, 600);
        draw_x = -5;  // cut on the left for blit_rle_clip
        if (b.fn != blit_rle_clip) draw_x = 5;
        draw_y = 5;
        b.fn(img.data(), dst.data());
        EXPECT_EQ(dst, canvas(640, 600)) << b.name;
    }
}

// --- Random images against a per-pixel reference --------------------------

struct run {
    uint8_t kind;  // 0 skip, 1 literal, 2 fill
    std::vector<uint8_t> pixels;
};
struct random_image {
    uint16_t width;
    std::vector<std::vector<run>> rows;
};

// A `dense` image covers its rows nearly whole, mostly with literal runs,
// as the game's sprites do: the kind that the blitters' chunk rows are made
// for, and that gets both forms where it is wider than one chunk.
random_image make_image(std::mt19937& rng, uint16_t max_width, uint16_t max_height,
                        bool dense = false) {
    random_image img;
    img.width = static_cast<uint16_t>(rng() % (max_width + 1));
    const uint16_t h = static_cast<uint16_t>(rng() % (max_height + 1));
    img.rows.resize(h);
    for (auto& row : img.rows) {
        uint32_t left = img.width;
        while (left > 0 && (dense || rng() % 8 != 0)) {
            run r;
            r.kind = static_cast<uint8_t>(dense ? (rng() % 8 == 0 ? 0 : 1) : rng() % 3);
            const uint32_t cap = r.kind == 0 ? 255 : r.kind == 1 ? 127 : 128;
            // Long runs now and then, so that one run crosses two edges.
            const uint32_t longest = std::min(left, rng() % 4 == 0 ? cap : 12u);
            const uint32_t n = 1 + rng() % longest;
            const uint8_t colour = static_cast<uint8_t>(rng());
            for (uint32_t i = 0; i < n; ++i) {
                r.pixels.push_back(r.kind == 1 ? static_cast<uint8_t>(rng()) : colour);
            }
            left -= n;
            row.push_back(r);
        }
    }
    return img;
}

// Encodes the image; with `padded`, short rows get trailing skips so that
// rle_to_raw can decode them, and with `mask`, every drawn pixel is 1.
bytes encode(const random_image& img, bool padded = false, bool mask = false) {
    bytes b;
    put_u16(b, img.width);
    put_u16(b, static_cast<uint16_t>(img.rows.size()));
    for (const auto& row : img.rows) {
        uint32_t covered = 0;
        for (const run& r : row) {
            const uint32_t n = static_cast<uint32_t>(r.pixels.size());
            covered += n;
            if (r.kind == 0) {
                b.push_back(0);
                b.push_back(static_cast<uint8_t>(n));
            } else if (r.kind == 1) {
                b.push_back(static_cast<uint8_t>(n));
                for (uint8_t p : r.pixels) b.push_back(mask ? 1 : p);
            } else {
                b.push_back(static_cast<uint8_t>(256 - n));
                b.push_back(mask ? 1 : r.pixels[0]);
            }
        }
        for (uint32_t left = img.width - covered; padded && left > 0;) {
            const uint32_t n = std::min(left, 255u);
            b.push_back(0);
            b.push_back(static_cast<uint8_t>(n));
            left -= n;
        }
        b.push_back(0);
        b.push_back(0);
    }
    return b;
}

// What a clipped blit must leave: each opaque pixel of the image whose
// destination lies in the window, over the old contents.
bytes reference_blit(const random_image& img, const bytes& before, int32_t x0,
                     int32_t y0, const clip_window& clip) {
    const uint32_t w = img.width;
    const uint32_t h = static_cast<uint32_t>(img.rows.size());
    bytes colours(4 + w * h), opaque(4 + w * h);
    const bytes full = encode(img, true);
    const bytes mask = encode(img, true, true);
    EXPECT_TRUE(hpx_check(full.data(), static_cast<uint32_t>(full.size()), true));
    rle_to_raw(colours.data(), full.data());
    rle_to_raw(opaque.data(), mask.data());
    bytes out = before;
    const int32_t dw = hpx_width(before.data());
    const int32_t dh = hpx_height(before.data());
    for (uint32_t iy = 0; iy < h; ++iy) {
        for (uint32_t ix = 0; ix < w; ++ix) {
            const int32_t x = x0 + static_cast<int32_t>(ix);
            const int32_t y = y0 + static_cast<int32_t>(iy);
            if (!opaque[4 + iy * w + ix]) continue;
            if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) continue;
            if (x < 0 || x >= dw || y < 0 || y >= dh) {
                ADD_FAILURE() << "the window reaches outside the destination";
                continue;
            }
            out[4 + static_cast<size_t>(y) * dw + x] = colours[4 + iy * w + ix];
        }
    }
    return out;
}

int32_t between(std::mt19937& rng, int32_t lo, int32_t hi) {
    return lo + static_cast<int32_t>(rng() % static_cast<uint32_t>(hi - lo + 1));
}

// Every blitter, drawing from the runs and from its own form at every code
// level this processor runs, against the reference.
TEST_F(sprite_test, blitters_match_the_reference_at_every_level) {
  for (uint8_t l = 0; l <= cpu_best(); ++l) {
   for (const bool from_form : {false, true}) {
    SCOPED_TRACE(std::string(cpu_level_name(static_cast<cpu_level>(l))) +
                 (from_form ? ", from the form" : ", from the runs"));
    std::mt19937 rng(1234 + l);
    constexpr uint16_t DW = 160, DH = 72;
    for (int trial = 0; trial < 2000; ++trial) {
        const random_image img = make_image(rng, 150, 40, trial % 4 == 0);
        const bytes enc = encode(img);
        ASSERT_TRUE(hpx_check(enc.data(), static_cast<uint32_t>(enc.size()), false));
        // A form belongs to the image's address, which the next trial's
        // image may take over.
        sprite_reset();
        ASSERT_EQ(blit_set_level(static_cast<cpu_level>(l)), l);
        if (from_form) {
            ASSERT_TRUE(blit_prepare(enc.data()));
        }
        const int32_t w = img.width;
        const int32_t h = static_cast<int32_t>(img.rows.size());

        clip_window clip;
        clip.top = between(rng, 0, DH);
        clip.bottom = between(rng, 0, DH);  // now and then above top: nothing
        clip.left = between(rng, 0, DW);
        clip.right = between(rng, clip.left, DW);
        if (rng() % 4 == 0) clip = clip_window{0, DH, 0, DW};

        bytes before = canvas(DW, DH);
        for (size_t i = 4; i < before.size(); ++i) before[i] = static_cast<uint8_t>(i * 7 + trial);

        // All four sides.
        clip_rect = clip;
        draw_x = between(rng, -w - 4, DW + 4);
        draw_y = between(rng, -h - 4, DH + 4);
        bytes dst = before;
        blit_rle_clip(enc.data(), dst.data());
        ASSERT_EQ(dst, reference_blit(img, before, draw_x, draw_y, clip))
            << "blit_rle_clip trial " << trial << " at " << draw_x << "," << draw_y;

        // Top and bottom only; the caller keeps the columns inside.
        if (w > DW) continue;
        clip_rect = clip;
        draw_x = between(rng, 0, DW - w);
        draw_y = between(rng, -h - 4, DH + 4);
        dst = before;
        blit_rle_vclip(enc.data(), dst.data());
        clip_window rows_only = clip;
        rows_only.left = 0;
        rows_only.right = DW;
        ASSERT_EQ(dst, reference_blit(img, before, draw_x, draw_y, rows_only))
            << "blit_rle_vclip trial " << trial << " at " << draw_x << "," << draw_y;

        // No limits at all; the caller keeps the whole image inside.
        if (h > DH) continue;
        clip_rect = clip_window{between(rng, 0, DH), between(rng, 0, DH), 5, 7};
        draw_x = between(rng, 0, DW - w);
        draw_y = between(rng, 0, DH - h);
        dst = before;
        blit_rle(enc.data(), dst.data());
        ASSERT_EQ(dst, reference_blit(img, before, draw_x, draw_y, clip_window{0, DH, 0, DW}))
            << "blit_rle trial " << trial << " at " << draw_x << "," << draw_y;
    }
   }
  }
}

// --- The check ---------------------------------------------------------------

bytes with_rows(uint16_t w, uint16_t h, const bytes& data) {
    bytes b;
    put_u16(b, w);
    put_u16(b, h);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

TEST_F(sprite_test, check_accepts_sound_images_and_refuses_damaged_ones) {
    struct {
        const char* what;
        bytes image;
        bool sound;       // full_rows = false
        bool full;        // full_rows = true
    } cases[] = {
        {"the example row", with_rows(6, 1, example_row), true, true},
        {"no rows at all", with_rows(5, 0, {}), true, true},
        {"a short row", with_rows(6, 1, {0xFE, 1, 0, 0}), true, false},
        {"bytes after the last row", with_rows(2, 1, {0xFE, 1, 0, 0, 9, 9}), true, true},
        {"0x80 covers 128", with_rows(128, 1, {0x80, 1, 0, 0}), true, true},
        {"a skip of 255", with_rows(255, 1, {0, 255, 0, 0}), true, true},
        {"header cut short", bytes{6, 0, 1}, false, false},
        {"no rows although height is 1", with_rows(6, 1, {}), false, false},
        {"the last row without its end pair", with_rows(6, 1, {0xFD, 5}), false, false},
        {"the end pair cut in half", with_rows(6, 1, {0xFD, 5, 0}), false, false},
        {"a fill without its colour", with_rows(6, 1, {0xFD}), false, false},
        {"a literal past the entry", with_rows(6, 1, {5, 1, 2, 3}), false, false},
        {"fewer rows than the height", with_rows(6, 3, {0xFD, 5, 0, 0, 0, 0}), false, false},
        {"a literal past the width", with_rows(2, 1, {3, 1, 2, 3, 0, 0}), false, false},
        {"a fill past the width", with_rows(127, 1, {0x80, 1, 0, 0}), false, false},
        {"a skip past the width", with_rows(6, 1, {0xFE, 1, 0, 5, 0, 0}), false, false},
        {"runs adding up past the width",
         with_rows(6, 2, {0xFD, 1, 0, 0, 0xFD, 1, 0xFD, 1, 0xFF, 1, 0, 0}), false, false},
    };
    for (const auto& c : cases) {
        const uint32_t size = static_cast<uint32_t>(c.image.size());
        EXPECT_EQ(hpx_check(c.image.data(), size, false), c.sound) << c.what;
        EXPECT_EQ(hpx_check(c.image.data(), size, true), c.full) << c.what;
    }
    EXPECT_FALSE(hpx_check(nullptr, 0, false));
}

// Damaged images: whatever passes the check is drawn anywhere the callers
// may put it; the sanitizers watch the reads and writes.
TEST_F(sprite_test, accepted_images_stay_inside_entry_and_destination) {
    std::mt19937 rng(99);
    constexpr uint16_t DW = 100, DH = 50;
    uint32_t accepted = 0;
    for (int trial = 0; trial < 10000; ++trial) {
        bytes img = encode(make_image(rng, 90, 12));
        // Damage: flip some bytes, cut the end, or both.
        for (uint32_t n = rng() % 4; n > 0; --n) img[rng() % img.size()] = static_cast<uint8_t>(rng());
        if (rng() % 3 == 0) img.resize(rng() % (img.size() + 1));
        // An entry of exactly its own size, so that ASan sees a read past it.
        std::vector<uint8_t> entry(img.begin(), img.end());
        const uint8_t* data = entry.empty() ? nullptr : entry.data();
        if (!hpx_check(data, static_cast<uint32_t>(entry.size()), false)) continue;
        ++accepted;
        const int32_t w = hpx_width(data);
        const int32_t h = hpx_height(data);
        bytes dst = canvas(DW, DH);
        clip_rect = clip_window{0, DH, 0, DW};
        draw_x = between(rng, -w - 2, DW + 2);
        draw_y = between(rng, -h - 2, DH + 2);
        blit_rle_clip(data, dst.data());
        if (w <= DW) {
            draw_x = between(rng, 0, DW - w);
            blit_rle_vclip(data, dst.data());
            if (h <= DH) {
                draw_y = between(rng, 0, DH - h);
                blit_rle(data, dst.data());
            }
        }
        if (hpx_check(data, static_cast<uint32_t>(entry.size()), true)) {
            std::vector<uint8_t> raw(4 + static_cast<size_t>(w) * h);
            rle_to_raw(raw.data(), data);
            if (w <= DW) {
                draw_x = between(rng, 0, DW - w);
                draw_y = between(rng, -h - 2, DH + 2);
                blit_raw(raw.data(), dst.data());
            }
        }
    }
    EXPECT_GT(accepted, 500u);
}

// --- Lookup through the archive ---------------------------------------------

class sprite_lookup_test : public game_test {};

TEST_F(sprite_lookup_test, damaged_images_count_as_missing_and_are_named) {
    bytes bad = solid_image(16, 4, 2);
    bad.pop_back();  // the last row loses half its end pair
    install({{"PALETTE.PAL", test_palette()},
             {"GOOD.HPX", solid_image(16, 4, 2)},
             {"BAD.HPX", bad},
             {"WIDE.HPX", with_rows(2, 1, {0xFD, 1, 0, 0})},
             {"ESC\x1b[2J.HPX", bad}});
    ASSERT_EQ(rhf_open(), 5);
    ASSERT_EQ(rhf_load(), 0);

    // Standard output carries only the archive's progress lines: the
    // damage goes to standard error.
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const hpx_sprite* good = hpx_find("GOOD.HPX");
    EXPECT_EQ(hpx_find("BAD.HPX"), nullptr);
    EXPECT_EQ(hpx_find("WIDE.HPX"), nullptr);
    EXPECT_EQ(hpx_find("NONE.HPX"), nullptr);
    EXPECT_EQ(hpx_find("BAD.HPX"), nullptr);
    // A name from a damaged file reaches the terminal without its control bytes.
    EXPECT_EQ(hpx_find("ESC\x1b[2J.HPX"), nullptr);
    const std::string err = ::testing::internal::GetCapturedStderr();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(good, rhf_find("GOOD.HPX"));
    EXPECT_EQ(err, "! damaged image BAD.HPX\n! damaged image WIDE.HPX\n"
                   "! damaged image ESC\\x1B[2J.HPX\n");
    EXPECT_EQ(out, "");

    // The verdict is kept: damaging the entry later changes nothing, and a
    // reset forgets it.
    uint8_t* data = rhf_data + (good - rhf_data);
    data[2] = 200;  // now far more rows than the entry holds
    EXPECT_EQ(hpx_find("GOOD.HPX"), good);
    sprite_reset();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(hpx_find("GOOD.HPX"), nullptr);
    ::testing::internal::GetCapturedStderr();
}

}  // namespace
