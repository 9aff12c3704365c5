// SPDX-License-Identifier: GPL-2.0-or-later
// The picture's scaled write into the window's 32-bit surface: the fitting
// of the picture to the area, the columns that changed, the portable level,
// and the choice of level.
//
// The surface is read by the window system right after each frame, so its
// memory lies in another core's cache, and a store that goes through the
// cache first fetches the line back. So the area is written with stores
// that skip the cache, whole aligned lines at a time; everything else is
// done once per picture row, and an area row that shows the same picture
// row as the one above is only written again. Where every area row starts
// on a cache line, as it does in a full-screen window, the colours go from
// the registers straight into every area row that shows them; otherwise
// one area row is made ready in a buffer of our own that stays in the
// cache, and streamed out from there into each of those rows.
//
// The picture's columns at the sides, which the game never draws on, are
// written only on the first two frames after a prepare: after that, each
// frame compares the picture with the second's from either side, and only
// the area columns of picture columns that changed since are written, and
// handed to the window system.
//
// The write takes the level it is asked for, never above the processor's
// (platform/cpu.h): "avx512" (scale_avx512.cpp) and "avx2"
// (scale_avx2.cpp) on x86, where the build takes those files and defines
// TAV_SCALE_X86; "portable" on every processor and for an area narrower
// than the picture, which the vector levels' loads cannot span: each two
// area pixels one lookup of their picture pixels' pair of colours (one
// lookup a pixel where the area is narrower), in 16-byte streaming stores
// on x86 (scale_x86.cpp) and plain ones elsewhere.

#include "platform/sdl/scale.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/sdl/scale_levels.h"

scale_area scale_now;

namespace {

constexpr int32_t PICTURE_W = SCALE_PICTURE_W;
constexpr int32_t PICTURE_H = SCALE_PICTURE_H;
constexpr scale_area& area = scale_now;

cpu_level used = CPU_PORTABLE;  // the level of the prepared area's write
int32_t full_w;                 // the area's width
int32_t window_x;               // the first area column written (a multiple of 16)

// The columns that change. A frame is written whole right after a prepare
// (a new surface, size or palette, or another way in turn), and whole again
// the frame after, whose picture is then kept; from then on, the columns
// of every row are compared with it from each side up to the ones known to
// have changed, and only the area columns of picture columns that changed
// since are written: the rest of the surface already shows them. The
// picture's columns at the sides that the game never draws on are so left
// as they are, and so is the surface there.
bool fresh = true;
std::vector<uint8_t> kept;          // empty until the picture is kept
int32_t changed_lo, changed_hi;     // picture columns [lo, hi) changed since

// Where a and b differ first in [0, n), and last in [from, PICTURE_W):
// called only once the library's compare has found that they do, which
// happens a few times after a prepare.
int32_t first_difference(const uint8_t* a, const uint8_t* b, int32_t n) {
    int32_t x = 0;
    while (x < n && a[x] == b[x]) ++x;
    return x;
}

int32_t last_difference(const uint8_t* a, const uint8_t* b, int32_t from) {
    int32_t x = PICTURE_W - 1;
    while (x > from && a[x] == b[x]) --x;
    return x;
}

// Widens [changed_lo, changed_hi) over every column where `screen`
// differs from the kept picture.
void widen_changed(const uint8_t* screen) {
    constexpr int32_t AHEAD = 16;
    for (int32_t y = 0; y < PICTURE_H; ++y) {
        const uint8_t* a = screen + static_cast<size_t>(y) * PICTURE_W;
        const uint8_t* b = kept.data() + static_cast<size_t>(y) * PICTURE_W;
        // The sides are not in the cache: asked for some rows ahead, their
        // lines come in side by side.
        if (y + AHEAD < PICTURE_H) {
            const size_t ahead = static_cast<size_t>(AHEAD) * PICTURE_W;
            for (const uint8_t* p : {a + ahead, b + ahead}) {
                __builtin_prefetch(p);
                __builtin_prefetch(p + 64);
                __builtin_prefetch(p + PICTURE_W - 128);
                __builtin_prefetch(p + PICTURE_W - 64);
            }
        }
        // The library's compare for the common case: nothing differs.
        if (std::memcmp(a, b, static_cast<size_t>(changed_lo)) != 0) {
            changed_lo = first_difference(a, b, changed_lo);
        }
        const size_t right = static_cast<size_t>(PICTURE_W - changed_hi);
        if (std::memcmp(a + changed_hi, b + changed_hi, right) != 0) {
            changed_hi = last_difference(a, b, changed_hi) + 1;
        }
    }
}

cpu_level capped(cpu_level wanted) { return std::min(wanted, cpu_best()); }

// n pixels from `from` (cached) to `to` (the surface).
void stream_row(uint32_t* to, const uint32_t* from, int32_t n) {
#if TAV_SCALE_X86
    scale_stream_row_x86(to, from, n);
#else
    std::memcpy(to, from, static_cast<size_t>(n) * 4);
#endif
}

void fence() {
#if TAV_SCALE_X86
    scale_fence_x86();
#endif
}

// The portable level's colours of every pair of palette indices (512 KiB),
// made again at a prepare only when the palette has changed: at the
// 16-bit number that the pair's two bytes read as, the 64-bit number
// whose bytes are their two colours in turn, in either byte order.
void make_pairs() {
    if (!area.pairs.empty() &&
        std::memcmp(area.pairs_palette, area.palette, sizeof area.palette) == 0) {
        return;
    }
    std::memcpy(area.pairs_palette, area.palette, sizeof area.palette);
    area.pairs.resize(65536);
    constexpr bool little = std::endian::native == std::endian::little;
    const uint32_t* c = area.palette;
    for (uint32_t second = 0; second < 256; ++second) {
        for (uint32_t first = 0; first < 256; ++first) {
            const uint32_t index = little ? first | second << 8 : first << 8 | second;
            area.pairs[index] = little ? c[first] | static_cast<uint64_t>(c[second]) << 32
                                       : static_cast<uint64_t>(c[first]) << 32 | c[second];
        }
    }
}

// Each area pixel through its picture column. At least as wide as the
// picture, two area columns' colours are one lookup of the pair of their
// indices, 4 area pixels two lookups and one 16-byte store: where every
// area row starts on a line, straight from the registers into each area
// row of the picture row (scale_portable_lines), the work between the
// streaming stores a few loads; otherwise into a row buffer in the cache,
// streamed out from there. Narrower, one lookup an area pixel.
void picture_portable(uint8_t* dst, int32_t pitch, const uint8_t* screen) {
    if (area.area_w <= 0) return;
    const bool paired = !area.pair_at.empty();
    if (paired && scale_on_lines(dst, pitch)) {
#if TAV_SCALE_X86
        scale_portable_lines_x86(dst, pitch, screen);
#else
        scale_portable_lines(
            dst, pitch, screen,
            [](uint8_t* to, const uint64_t* px) { std::memcpy(to, px, 16); }, stream_row);
#endif
        return;
    }
    const int32_t from = area.columns[0];
    const int32_t n = area.columns[area.area_w - 1] - from + 1;
    uint32_t* out = area.ready.data();
    for (int32_t y = 0; y < area.area_h;) {
        const int32_t next = scale_run_end(area, y);
        const uint8_t* src = screen + static_cast<size_t>(area.rows[y]) * PICTURE_W + from;
        if (paired) {
            scale_double(area, src, n);
            scale_pairs_row(area, 0, out);
        } else {
            const uint16_t* col = area.columns.data();
            for (int32_t x = 0; x < area.area_w; ++x) out[x] = area.palette[src[col[x] - from]];
        }
        for (int32_t r = y; r < next; ++r) stream_row(scale_row(dst, pitch, r), out, area.area_w);
        y = next;
    }
}

// Area columns [x0, x1) to be written from now on, and the level's tables
// for them.
void set_window(int32_t x0, int32_t x1) {
    window_x = x0;
    area.area_w = x1 - x0;
    area.columns.resize(static_cast<size_t>(area.area_w));
    for (int32_t x = 0; x < area.area_w; ++x) {
        area.columns[x] = static_cast<uint16_t>(static_cast<int64_t>(x0 + x) * PICTURE_W / full_w);
    }
    // The portable level's pairs reach up to 3 pixels past the row.
    area.ready.assign(static_cast<size_t>((area.area_w + 63) / 64) * 64 + 4, 0);
    // Where the two indices of each two area columns are in the doubled
    // picture row: the first's twice, or the first's and the next's
    // (which is the second's: no more than one picture column apart);
    // padded to an even count with two of the first.
    area.pair_at.clear();
    if (used == CPU_PORTABLE && full_w >= PICTURE_W && area.area_w > 0) {
        area.pair_at.assign(static_cast<size_t>((area.area_w + 3) / 4 * 2), 0);
        for (int32_t j = 0; 2 * j < area.area_w; ++j) {
            const int32_t first = area.columns[2 * j] - area.columns[0];
            const int32_t second =
                2 * j + 1 < area.area_w ? area.columns[2 * j + 1] - area.columns[0] : first;
            area.pair_at[j] = static_cast<uint16_t>(2 * first + (second - first));
        }
    }
    area.pic_from = area.area_w > 0 ? area.columns[0] / 16 * 16 : 0;
    area.pic_to = area.area_w > 0 ? (area.columns[area.area_w - 1] + 16) / 16 * 16 : 0;
    if (area.pic_to > PICTURE_W) area.pic_to = PICTURE_W;
#if TAV_SCALE_X86
    if (used == CPU_AVX512) scale_prepare_avx512();
    if (used == CPU_AVX2) scale_prepare_avx2();
#endif
}

// The first area column that shows picture column `x` or one right of it.
int32_t area_column(int32_t x) {
    return static_cast<int32_t>((static_cast<int64_t>(x) * full_w + PICTURE_W - 1) / PICTURE_W);
}

void write_window(uint8_t* dst, int32_t pitch, const uint8_t* screen) {
    uint8_t* at = dst + static_cast<int64_t>(window_x) * 4;
#if TAV_SCALE_X86
    if (used == CPU_AVX512) return scale_write_avx512(at, pitch, screen);
    if (used == CPU_AVX2) return scale_write_avx2(at, pitch, screen);
#endif
    picture_portable(at, pitch, screen);
}

}  // namespace

void scale_prepare(const uint32_t* surface_palette, int32_t out_w, int32_t out_h,
                   cpu_level highest) {
    std::memcpy(area.palette, surface_palette, sizeof area.palette);
    full_w = out_w > 0 ? out_w : 0;
    area.area_h = out_h > 0 ? out_h : 0;
    area.rows.resize(static_cast<size_t>(area.area_h));
    for (int32_t y = 0; y < area.area_h; ++y) {
        area.rows[y] = static_cast<uint16_t>(static_cast<int64_t>(y) * PICTURE_H / area.area_h);
    }
    // Narrower than the picture, a group of area columns can reach over
    // more picture columns than one load holds.
    used = full_w >= PICTURE_W ? capped(highest) : CPU_PORTABLE;
    if (used == CPU_PORTABLE && full_w >= PICTURE_W) make_pairs();
    set_window(0, full_w);
    fresh = true;
}

void scale_write_whole_next() {
    if (window_x != 0 || area.area_w != full_w) set_window(0, full_w);
    fresh = true;
}

scale_span scale_picture(uint8_t* dst, int32_t dst_pitch, const uint8_t* screen) {
    const scale_span whole{0, full_w};
    if (fresh || kept.empty()) {
        // Whole (the window is the whole area until the picture is kept);
        // the frame after a prepare keeps its picture.
        write_window(dst, dst_pitch, screen);
        fence();
        if (fresh) {
            fresh = false;
            kept.clear();
        } else {
            kept.assign(screen, screen + static_cast<size_t>(PICTURE_W) * PICTURE_H);
            changed_lo = PICTURE_W;
            changed_hi = 0;
        }
        return whole;
    }
    widen_changed(screen);
    if (changed_lo >= changed_hi) return scale_span{0, 0};  // the kept picture still
    int32_t x0 = area_column(changed_lo) / 16 * 16;
    int32_t x1 = (area_column(changed_hi) + 15) / 16 * 16;
    if (x1 > full_w) x1 = full_w;
    if (x0 != window_x || x1 != window_x + area.area_w) set_window(x0, x1);
    write_window(dst, dst_pitch, screen);
    fence();
    return scale_span{window_x, area.area_w};
}

cpu_level scale_level() { return used; }

void scale_fill(uint8_t* dst, int32_t pitch, int32_t w, int32_t h, uint32_t colour,
                cpu_level level) {
    level = capped(level);
    for (int32_t y = 0; y < h; ++y) {
        uint32_t* to = scale_row(dst, pitch, y);
#if TAV_SCALE_X86
        if (level == CPU_AVX512) {
            scale_fill_row_avx512(to, w, colour);
        } else if (level == CPU_AVX2) {
            scale_fill_row_avx2(to, w, colour);
        } else {
            scale_fill_row_x86(to, w, colour);
        }
#else
        std::fill_n(to, w, colour);
#endif
    }
    fence();
}
