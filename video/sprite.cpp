// The hpx_sprite blitters, the decoder for tiles, and the one-time check
// that every archive image goes through before anything draws it.
//
// The blitters trust their images: rows end with their end-of-row pair and
// keep within the width. hpx_check is what makes that true for archive
// data, so the loops below stay free of per-pixel tests and clip per run.

#include "video/sprite.h"

#include <cstdio>
#include <cstring>

#include "core/core.h"
#include "core/reader.h"
#include "res/rhf.h"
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

// Cuts the rows above clip_rect.top (stepping over them) and below
// clip_rect.bottom. False when no row is left; otherwise `p` is at the first
// row to draw, `y` its destination row and `h` the rows to draw.
bool clip_rows(const uint8_t*& p, int64_t& y, int64_t& h) {
    if (clip_rect.top > y) {
        const int64_t cut = clip_rect.top - y;
        h -= cut;
        if (h <= 0) return false;
        p = skip_rows(p, cut);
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

// Raw images of any width; the tiles are 128 wide and get straight-line
// row copies, other widths a library copy per row.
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
        for (int64_t i = 0; i < rows; ++i) {
            blit_copy_row<128>(d, p);
            p += 128;
            d += pitch;
        }
        return;
    }
    for (int64_t i = 0; i < rows; ++i) {
        std::memcpy(d, p, width);
        p += width;
        d += pitch;
    }
}

void blit_rle_vclip(const hpx_sprite* src, hpx_sprite* dst) {
    const uint8_t* p = src + 4;
    int64_t y = draw_y;
    int64_t h = hpx_height(src);
    if (!clip_rows(p, y, h)) return;
    const uint32_t pitch = hpx_width(dst);
    uint8_t* d = dest_at(dst, draw_x, y);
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

    const uint8_t* p = src + 4;
    int64_t y = draw_y;
    int64_t h = hpx_height(src);
    if (!clip_rows(p, y, h)) return;
    const uint32_t pitch = hpx_width(dst);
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
        }
    }
    return verdict == VERDICT_GOOD ? data : nullptr;
}

void sprite_reset() {
    clip_rect = clip_window{};
    draw_x = 0;
    draw_y = 0;
    std::memset(verdicts, VERDICT_UNKNOWN, sizeof verdicts);
    verdict_archive = nullptr;
}
