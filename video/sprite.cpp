// SPDX-License-Identifier: GPL-2.0-or-later
// The hpx_sprite blitters, the decoder for tiles, and the one-time check
// that every archive image goes through before anything draws it.
//
// The blitters trust their images: rows end with their end-of-row pair and
// keep within the width. hpx_check is what makes that true for archive
// data, so the loops below stay free of per-pixel tests and clip per run.

#include "video/sprite.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/core.h"
#include "core/reader.h"
#include "res/rhf.h"
#include "video/blit_form.h"
#include "video/run_copy.h"

int32_t draw_x;
int32_t draw_y;
clip_window clip_rect;

namespace {

// Verdicts of hpx_find, one per archive entry, for the archive whose data
// block is verdict_archive.
enum : uint8_t { VERDICT_UNKNOWN = 0, VERDICT_GOOD, VERDICT_BAD };
uint8_t verdicts[65536];
const uint8_t* verdict_archive;

// The level TAV_BLIT names, or the best one; never above what the
// processor runs. The game starts at it, before any image is prepared, so
// that its images get the forms of the level that draws them.
cpu_level chosen_level();
cpu_level level = chosen_level();

// The blitters' own forms of the images (video/blit_form.h), one after
// another in a block of their own, and where each image's form lies. Room
// for the game's images a few times over; an image that no longer fits is
// drawn from its runs, as the font's glyphs always are.
constexpr uint32_t FORM_ROOM = 2u << 20;
alignas(64) uint8_t form_block[FORM_ROOM];
// The block's first bytes stay 0, for the loads that reach before a form.
constexpr uint32_t FORM_START = BLIT_FORM_PAD;
uint32_t form_used = FORM_START;
struct form_slot {
    const uint8_t* image;  // null: free
    uint32_t at;           // offset of its form in form_block
};
constexpr uint32_t FORM_SLOTS = 4096;  // a power of two, > the images kept
form_slot form_slots[FORM_SLOTS];
uint32_t form_count;

uint32_t slot_of(const uint8_t* image) {
    const uint64_t h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(image)) *
                       0x9E3779B97F4A7C15ull;
    return static_cast<uint32_t>(h >> 52) & (FORM_SLOTS - 1);
}

// The form of `image`, or null when it has none.
inline const blit_form* form_of(const uint8_t* image) {
    if (form_count == 0) return nullptr;
    for (uint32_t i = slot_of(image);; i = (i + 1) & (FORM_SLOTS - 1)) {
        const form_slot& s = form_slots[i];
        if (s.image == image) return reinterpret_cast<const blit_form*>(form_block + s.at);
        if (!s.image) return nullptr;
    }
}

void forms_reset() {
    std::memset(form_slots, 0, sizeof form_slots);
    form_used = FORM_START;
    form_count = 0;
}

// Never above what the processor runs.
cpu_level capped(cpu_level wanted) { return wanted < cpu_best() ? wanted : cpu_best(); }

cpu_level chosen_level() {
    const char* asked = std::getenv("TAV_BLIT");
    const cpu_level named = asked ? cpu_level_named(asked) : CPU_LEVELS;
    return capped(named == CPU_LEVELS ? cpu_best() : named);
}

// The portable level's copies of a segment, one for each image, chosen by
// its longest segment (a cut only shortens them). Segments of 3 pixels or
// fewer take three byte moves, without a branch. An image with segments of
// 96 pixels or more sends those to the library's copy, which moves more
// than 16 bytes at a time where the processor can and costs less than the
// call from about that length on; the others keep the call out of their
// loop, which would otherwise keep fewer of its values in registers. Each
// loop is a function of its own: side by side in one function, where they
// lay moved the cut images' speed by a fifth.
enum plain_copy : uint8_t { COPY_TINY, COPY_SHORT, COPY_LONG };

template <plain_copy C>
[[gnu::noinline]] void draw_plain(const blit_span& span) {
    blit_form_loop(span, [](uint8_t* d, const uint8_t* s, uint32_t n) {
        if constexpr (C == COPY_TINY) {
            d[0] = s[0];
            d[n >> 1] = s[n >> 1];
            d[n - 1] = s[n - 1];
            return;
        }
        if (C == COPY_LONG && n >= 96) {
            std::memcpy(d, s, n);
            return;
        }
        blit_copy_run(d, s, n);
    });
}

[[gnu::always_inline]] inline void draw_portable(const blit_span& span) {
    const uint32_t longest = span.form->longest;
    if (longest <= 3) {
        draw_plain<COPY_TINY>(span);
    } else if (longest < 96) {
        draw_plain<COPY_SHORT>(span);
    } else {
        draw_plain<COPY_LONG>(span);
    }
}

// False when the form holds only chunk rows and the level is below the ones
// that draw them (the level was lowered after the form was made): the
// caller then draws from the runs. `column` is the destination column of
// image column `left`.
[[gnu::always_inline]] inline bool draw_form(const blit_form* form, int64_t first,
                                             int64_t rows, uint8_t* dst, uint32_t pitch,
                                             int64_t column, int64_t left, int64_t right) {
    const blit_span span{form,  static_cast<uint32_t>(first), static_cast<uint32_t>(rows),
                         dst,   pitch,                        static_cast<int32_t>(left),
                         static_cast<int32_t>(right), column};
    // A form with both draws from its segments when nothing is cut at the
    // sides.
    const bool segments = form->pixels != 0;
    if (form->chunks && level >= CPU_AVX2 &&
        !(segments && left == 0 && right == form->width)) {
        if (level == CPU_AVX2) {
            blit_chunks_draw_avx2(span);
        } else {
            blit_chunks_draw_avx512(span);
        }
        return true;
    }
    if (!segments) return false;
    switch (level) {
    case CPU_AVX512: blit_form_draw_avx512(span); break;
    case CPU_AVX2: blit_form_draw_avx2(span); break;
    default: draw_portable(span); break;
    }
    return true;
}

// Pixel data of the destination: byte offset 4 + y * width + x.
uint8_t* dest_at(hpx_sprite* dst, int64_t x, int64_t y) {
    return dst + 4 + y * hpx_width(dst) + x;
}

// One row drawn whole at `d`; returns the first control byte of the next row.
[[gnu::always_inline]] inline const uint8_t* draw_row(const uint8_t* p, uint8_t* d) {
    for (;;) {
        const uint32_t b = *p++;
        if (b == 0) {
            const uint32_t n = *p++;
            if (n == 0) return p;
            d += n;
        } else if (b < 0x80) {
            blit_copy_run(d, p, b);
            p += b;
            d += b;
        } else {
            const uint32_t k = 256u - b;
            blit_fill_run(d, *p++, k);
            d += k;
        }
    }
}

// Steps over `rows` whole rows, reading control bytes only; returns the
// first control byte after them. Skips and ends of row both move on by 2,
// so only the count, not the read position, waits for the second byte.
[[gnu::always_inline]] inline const uint8_t* skip_rows(const uint8_t* p, int64_t rows) {
    while (rows > 0) {
        const uint32_t b = p[0];
        if (b == 0) {
            rows -= p[1] == 0;
            p += 2;
        } else if (b < 0x80) {
            p += 1 + b;
        } else {
            p += 2;
        }
    }
    return p;
}

// Cuts the rows above clip_rect.top and below clip_rect.bottom. False when
// no row is left; otherwise `first` is the first image row to draw, `y` its
// destination row and `h` the rows to draw.
bool clip_rows(int64_t& first, int64_t& y, int64_t& h) {
    first = 0;
    if (clip_rect.top > y) {
        const int64_t cut = clip_rect.top - y;
        h -= cut;
        if (h <= 0) return false;
        first = cut;
        y = clip_rect.top;
    }
    if (y + h > clip_rect.bottom) {
        h = clip_rect.bottom - y;
        if (h <= 0) return false;
    }
    return true;
}

// Draws up to `visible` pixels of a run of k at `d` (a literal from
// `literal`, else a fill of `colour`). False when the run reached the right
// limit, which ends the row.
inline bool visible_run(uint8_t*& d, int64_t& visible, const uint8_t* literal,
                        uint8_t colour, int64_t k) {
    const bool whole = k <= visible;
    const uint32_t n = static_cast<uint32_t>(whole ? k : visible);
    if (n == 0) return false;
    if (literal) {
        blit_copy_run(d, literal, n);
    } else {
        blit_fill_run(d, colour, n);
    }
    d += n;
    visible -= n;
    return whole;
}

// One row of a side-clipped image: `drop` pixels cut on the left, then at
// most `visible` pixels drawn from `d`. Returns the next row's first byte.
[[gnu::always_inline]] inline const uint8_t* clip_row(const uint8_t* p, uint8_t* d,
                                                      int64_t drop, int64_t visible) {
    // Left phase: pass over whole runs until one reaches the left limit.
    for (;;) {
        const uint8_t b = *p++;
        if (b == 0) {
            const uint8_t n = *p++;
            if (n == 0) return p;
            if (n < drop) {
                drop -= n;
                continue;
            }
            d += n - drop;
            visible -= n - drop;
            if (visible <= 0) return skip_rle_row(p);
            break;
        }
        if (b < 0x80) {
            const uint8_t* literal = p;
            p += b;
            if (b <= drop) {
                drop -= b;
                continue;
            }
            if (!visible_run(d, visible, literal + drop, 0, b - drop)) {
                return skip_rle_row(p);
            }
            break;
        }
        const int64_t k = 256 - b;
        const uint8_t colour = *p++;
        if (k <= drop) {
            drop -= k;
            continue;
        }
        if (!visible_run(d, visible, nullptr, colour, k - drop)) {
            return skip_rle_row(p);
        }
        break;
    }
    // Visible phase: draw runs until the right limit or the end of the row.
    for (;;) {
        const uint8_t b = *p++;
        if (b == 0) {
            const uint8_t n = *p++;
            if (n == 0) return p;
            if (n > visible) return skip_rle_row(p);
            d += n;
            visible -= n;
        } else if (b < 0x80) {
            const uint8_t* literal = p;
            p += b;
            if (!visible_run(d, visible, literal, 0, b)) return skip_rle_row(p);
        } else {
            const uint8_t colour = *p++;
            if (!visible_run(d, visible, nullptr, colour, 256 - b)) {
                return skip_rle_row(p);
            }
        }
    }
}

}  // namespace

const uint8_t* skip_rle_row(const uint8_t* p) {
    for (;;) {
        const uint8_t b = *p++;
        if (b == 0) {
            if (*p++ == 0) return p;
        } else if (b < 0x80) {
            p += b;
        } else {
            ++p;
        }
    }
}

// Raw images of any width. The tiles are 128 wide and get straight-line
// row copies at the vector levels; everything else, and the tiles at the
// portable level, a library copy per row, which moves as many bytes at a
// time as the processor has (the portable level's own moves are 16 bytes
// at most).
void blit_raw(const hpx_sprite* src, hpx_sprite* dst) {
    const uint32_t width = hpx_width(src);
    int64_t h = hpx_height(src);
    int64_t y = draw_y;
    const uint8_t* p = src + 4;
    if (clip_rect.top > y) {
        const int64_t cut = clip_rect.top - y;
        h -= cut;
        if (h <= 0) return;
        p += cut * width;
        y = clip_rect.top;
    }
    int64_t rows = clip_rect.bottom - y;
    if (rows <= 0) return;
    if (rows > h) rows = h;
    const uint32_t pitch = hpx_width(dst);
    uint8_t* d = dest_at(dst, draw_x, y);
    if (width == 128) {
        if (level == CPU_AVX512) {
            blit_tile_rows_avx512(d, p, static_cast<uint32_t>(rows), pitch);
            return;
        }
        if (level == CPU_AVX2) {
            blit_tile_rows_avx2(d, p, static_cast<uint32_t>(rows), pitch);
            return;
        }
    }
    for (int64_t i = 0; i < rows; ++i) {
        std::memcpy(d, p, width);
        p += width;
        d += pitch;
    }
}

void blit_rle_vclip(const hpx_sprite* src, hpx_sprite* dst) {
    int64_t first = 0;
    int64_t y = draw_y;
    int64_t h = hpx_height(src);
    if (!clip_rows(first, y, h)) return;
    const uint32_t pitch = hpx_width(dst);
    uint8_t* d = dest_at(dst, draw_x, y);
    const blit_form* form = form_of(src);
    if (form && draw_form(form, first, h, d, pitch, draw_x, 0, form->width)) return;
    const uint8_t* p = skip_rows(src + 4, first);
    for (int64_t i = 0; i < h; ++i) {
        p = draw_row(p, d);
        d += pitch;
    }
}

void blit_rle_clip(const hpx_sprite* src, hpx_sprite* dst) {
    const int64_t w = hpx_width(src);
    const int64_t x = draw_x;
    int64_t left_cut = clip_rect.left - x;
    if (left_cut < 0) left_cut = 0;
    if (left_cut > w) return;
    int64_t right_cut = x + w - clip_rect.right;
    if (right_cut < 0) right_cut = 0;
    if (right_cut > w) return;
    const int64_t visible = w - left_cut - right_cut;
    if (visible <= 0) return;

    int64_t first = 0;
    int64_t y = draw_y;
    int64_t h = hpx_height(src);
    if (!clip_rows(first, y, h)) return;
    const uint32_t pitch = hpx_width(dst);
    const blit_form* form = form_of(src);
    if (form && draw_form(form, first, h, dest_at(dst, x + left_cut, y), pitch, x + left_cut,
                          left_cut, w - right_cut)) {
        return;
    }
    const uint8_t* p = skip_rows(src + 4, first);
    uint8_t* d = dest_at(dst, x + left_cut, y);
    if (left_cut == 0 && right_cut == 0) {
        for (int64_t i = 0; i < h; ++i) {
            p = draw_row(p, d);
            d += pitch;
        }
        return;
    }
    for (int64_t i = 0; i < h; ++i) {
        p = clip_row(p, d, left_cut, visible);
        d += pitch;
    }
}

void blit_rle(const hpx_sprite* src, hpx_sprite* dst) {
    const uint8_t* p = src + 4;
    const uint32_t h = hpx_height(src);
    const uint32_t pitch = hpx_width(dst);
    uint8_t* d = dest_at(dst, draw_x, draw_y);
    const blit_form* form = form_of(src);
    if (form && draw_form(form, 0, h, d, pitch, draw_x, 0, form->width)) return;
    for (uint32_t i = 0; i < h; ++i) {
        p = draw_row(p, d);
        d += pitch;
    }
}

// Transparent pixels become index 0. The source must cover every pixel of
// every row (hpx_check with full_rows), since short rows are not padded.
void rle_to_raw(hpx_sprite* dst, const hpx_sprite* src) {
    std::memcpy(dst, src, 4);
    const uint32_t h = hpx_height(src);
    const uint8_t* p = src + 4;
    uint8_t* d = dst + 4;
    uint32_t rows = 0;
    while (rows < h) {
        const uint8_t b = *p++;
        if (b == 0) {
            const uint8_t n = *p++;
            if (n == 0) {
                ++rows;
                continue;
            }
            blit_fill_run(d, 0, n);
            d += n;
        } else if (b < 0x80) {
            blit_copy_run(d, p, b);
            p += b;
            d += b;
        } else {
            const uint32_t k = 256u - b;
            blit_fill_run(d, *p++, k);
            d += k;
        }
    }
}

bool hpx_check(const uint8_t* data, uint32_t size, bool full_rows) {
    if (!data) return false;
    byte_reader r = reader_over(data, size);
    const uint32_t width = read_u16(r);
    const uint32_t height = read_u16(r);
    for (uint32_t row = 0; row < height && !r.failed; ++row) {
        uint32_t covered = 0;
        for (;;) {
            const uint8_t b = read_u8(r);
            if (r.failed) return false;
            if (b == 0) {
                const uint8_t n = read_u8(r);
                if (r.failed) return false;
                if (n == 0) break;
                covered += n;
            } else if (b < 0x80) {
                if (!read_span(r, b)) return false;
                covered += b;
            } else {
                read_u8(r);
                covered += 256u - b;
            }
            if (covered > width) return false;
        }
        if (full_rows && covered != width) return false;
    }
    return !r.failed;
}

const hpx_sprite* hpx_find(const char* name) {
    const int32_t index = rhf_index(name);
    const uint8_t* data = rhf_entry_data(index);
    if (!data) return nullptr;
    if (verdict_archive != rhf_data) {
        std::memset(verdicts, VERDICT_UNKNOWN, sizeof verdicts);
        verdict_archive = rhf_data;
        forms_reset();
    }
    uint8_t& verdict = verdicts[static_cast<uint16_t>(index)];
    if (verdict == VERDICT_UNKNOWN) {
        verdict = hpx_check(data, rhf_entry_size(index), false) ? VERDICT_GOOD
                                                                : VERDICT_BAD;
        if (verdict == VERDICT_BAD) {
            // The name may come from a damaged level: shown safely.
            char shown[32 * 4 + 1];
            core_shown_name(name, shown, sizeof shown);
            std::fprintf(stderr, "! damaged image %s\n", shown);
        } else {
            blit_prepare(data);
        }
    }
    return verdict == VERDICT_GOOD ? data : nullptr;
}

namespace {

// Walks the runs of a checked image's h rows, for making its forms:
// row(r) as each row begins, gap() after each skip, and
// run(x, k, from, fill) for each drawing run of k pixels from column x,
// `from` its literal pixels or, for a fill, null and `fill` its colour.
// Gives the end of the runs.
template <class Row, class Gap, class Run>
const uint8_t* each_run(const hpx_sprite* image, uint32_t h, Row row, Gap gap, Run run) {
    const uint8_t* p = image + 4;
    for (uint32_t r = 0; r < h; ++r) {
        row(r);
        uint32_t x = 0;
        for (;;) {
            const uint8_t b = *p++;
            if (b == 0) {
                const uint8_t n = *p++;
                if (n == 0) break;
                x += n;
                gap();
                continue;
            }
            if (b < 0x80) {
                run(x, b, p, 0);
                p += b;
                x += b;
            } else {
                const uint32_t k = 256u - b;
                run(x, k, nullptr, *p++);
                x += k;
            }
        }
    }
    return p;
}

// Files the form at `at` under its image.
void keep_form(const hpx_sprite* image, uint32_t at, uint64_t size) {
    form_used += static_cast<uint32_t>(size);
    uint32_t i = slot_of(image);
    while (form_slots[i].image) i = (i + 1) & (FORM_SLOTS - 1);
    form_slots[i] = form_slot{image, at};
    ++form_count;
}

// The chunk rows of an image (blit_form.h), at the vector levels, made at
// the end of the block: after the segments of `seg_bytes` that lie there
// already, filed with them as one form, or, with seg_bytes 0, as a form of
// their own. False when they would take more than three times the image's
// own bytes (with the segments, if any), when there is no room, or when
// segments draw it faster: chunks cost the same whether they hold one
// opaque pixel or 64, and segments cost by their number, so an image with
// many empty chunks (a sparse overlay tile, an explosion's first frames)
// keeps its segments, and so, at AVX2, which blends a chunk in 32-byte
// pieces, does one with more pieces than twice its segments and a row each.
bool prepare_chunks(const hpx_sprite* image, uint32_t encoded, uint32_t segments,
                    uint32_t seg_bytes) {
    const uint32_t w = hpx_width(image), h = hpx_height(image);
    if (w == 0 || h == 0) return false;
    const uint32_t chunk_w = w <= 8 ? 8 : w <= 16 ? 16 : w <= 32 ? 32 : 64;
    const uint32_t count = (w + chunk_w - 1) / chunk_w;
    const uint64_t stride = static_cast<uint64_t>(count) * (chunk_w + chunk_w / 8);
    // A chunk may be loaded shifted by up to 64 bytes either way: padding
    // after, and before (the segments' padding, the form ahead, or the
    // block's own first bytes).
    const uint64_t rows_at = seg_bytes ? seg_bytes : sizeof(blit_form);
    const uint64_t size = (rows_at + stride * h + BLIT_FORM_PAD + 7) & ~7ull;
    if (size > 3ull * encoded || size > FORM_ROOM - form_used) return false;
    const uint64_t chunks = static_cast<uint64_t>(h) * count;
    const uint64_t pieces = chunks * (chunk_w > 32 ? chunk_w / 32 : 1);
    if (level == CPU_AVX2 && pieces > 2ull * segments + h) return false;
    const uint32_t at = form_used;
    uint8_t* base = form_block + at;
    std::memset(base + rows_at, 0, static_cast<size_t>(size - rows_at));
    uint8_t* pix = nullptr;
    uint8_t* mask = nullptr;
    each_run(
        image, h,
        [&](uint32_t row) {
            pix = base + rows_at + row * stride;
            mask = pix + count * chunk_w;
        },
        [] {},
        [&](uint32_t x, uint32_t k, const uint8_t* from, uint8_t fill) {
            if (from) {
                std::memcpy(pix + x, from, k);
            } else {
                std::memset(pix + x, fill, k);
            }
            for (uint32_t i = x; i < x + k; ++i) {
                mask[i / 8] = static_cast<uint8_t>(mask[i / 8] | (1u << (i % 8)));
            }
        });
    // Counted now that the masks are there; the block is left to the next
    // form if these rows are not kept.
    uint64_t empty = 0;
    for (uint32_t row = 0; row < h; ++row) {
        const uint8_t* mask = base + rows_at + row * stride + count * chunk_w;
        for (uint32_t c = 0; c < count; ++c) {
            bool any = false;
            for (uint32_t b = 0; b < chunk_w / 8; ++b) any |= mask[c * (chunk_w / 8) + b] != 0;
            empty += !any;
        }
    }
    if (4 * empty > chunks) return false;
    blit_form form{static_cast<uint16_t>(w), static_cast<uint16_t>(h), 0, 0, 0, 0, 0};
    if (seg_bytes) std::memcpy(&form, base, sizeof form);
    form.chunks = static_cast<uint32_t>(rows_at);
    form.chunk_w = static_cast<uint8_t>(chunk_w);
    form.chunk_count = static_cast<uint16_t>(count);
    std::memcpy(base, &form, sizeof form);
    keep_form(image, at, size);
    return true;
}

}  // namespace

bool blit_prepare(const hpx_sprite* image) {
    if (form_of(image)) return true;
    if (form_count >= FORM_SLOTS / 2) return false;
    const uint32_t w = hpx_width(image), h = hpx_height(image);
    // First the sizes: segments and pixels.
    uint32_t segments = 0, pixels = 0;
    bool open = false;  // the last run drew: a drawing run goes on its segment
    const uint8_t* end = each_run(
        image, h, [&](uint32_t) { open = false; }, [&] { open = false; },
        [&](uint32_t, uint32_t k, const uint8_t*, uint8_t) {
            segments += !open;
            open = true;
            pixels += k;
        });
    const uint32_t encoded = static_cast<uint32_t>(end - image);
    // Chunk rows alone, except for an image wider than one chunk at
    // AVX-512: there segments draw it faster whole, and chunks cut at a
    // side, so it keeps both where they fit in three times its bytes.
    const bool both = level >= CPU_AVX512 && w > 64;
    if (level >= CPU_AVX2 && !both && prepare_chunks(image, encoded, segments, 0)) return true;

    const uint64_t head = sizeof(blit_form) + 4ull * (h + 1) + 8ull * segments;
    const uint64_t size = (head + pixels + BLIT_FORM_PAD + 7) & ~7ull;
    if (size > FORM_ROOM - form_used) return false;

    // Then the segments.
    const uint32_t at = form_used;
    uint8_t* base = form_block + at;
    blit_form form{static_cast<uint16_t>(w), static_cast<uint16_t>(h),
                   static_cast<uint32_t>(head), 0, 0, 0, 0};
    auto* rows = reinterpret_cast<uint32_t*>(base + sizeof form);
    auto* segs = reinterpret_cast<blit_segment*>(rows + h + 1);
    uint8_t* out = base + head;
    uint32_t seg = 0, pixel = 0;
    each_run(
        image, h,
        [&](uint32_t row) {
            rows[row] = seg;
            open = false;
        },
        [&] { open = false; },
        [&](uint32_t x, uint32_t k, const uint8_t* from, uint8_t fill) {
            if (from) {
                std::memcpy(out + pixel, from, k);
            } else {
                std::memset(out + pixel, fill, k);
            }
            if (open) {
                segs[seg - 1].n = static_cast<uint16_t>(segs[seg - 1].n + k);
            } else {
                segs[seg++] = blit_segment{static_cast<uint16_t>(x), static_cast<uint16_t>(k), pixel};
                open = true;
            }
            pixel += k;
        });
    rows[h] = seg;
    for (uint32_t i = 0; i < seg; ++i) {
        const uint32_t n = segs[i].n < 255 ? segs[i].n : 255;
        if (n > form.longest) form.longest = static_cast<uint8_t>(n);
    }
    std::memcpy(base, &form, sizeof form);
    std::memset(out + pixel, 0, static_cast<size_t>(size - head - pixel));
    if (both && prepare_chunks(image, encoded, segments, static_cast<uint32_t>(size))) return true;
    keep_form(image, at, size);
    return true;
}

uint32_t blit_form_bytes() { return form_used - FORM_START; }

cpu_level blit_level() { return level; }

cpu_level blit_set_level(cpu_level wanted) {
    level = capped(wanted);
    return level;
}

void sprite_reset() {
    clip_rect = clip_window{};
    draw_x = 0;
    draw_y = 0;
    std::memset(verdicts, VERDICT_UNKNOWN, sizeof verdicts);
    verdict_archive = nullptr;
    forms_reset();
    level = chosen_level();
}
