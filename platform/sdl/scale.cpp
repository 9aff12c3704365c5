// The picture's scaled write into the window's 32-bit surface.
//
// The surface is read by the window system right after each frame, so its
// memory lies in another core's cache, and a store that goes through the
// cache first fetches the line back. So the area is written with stores
// that skip the cache, whole aligned lines at a time, from one area row
// made ready in a buffer of our own that stays in the cache: everything
// else is done once per picture row, and an area row that shows the same
// picture row as the one above is only written again.
//
// Making an area row ready:
// - where the processor has AVX-512 with its byte permutes (VBMI), 64 area
//   pixels at a time: one permute picks their palette indices out of the
//   picture row (the area is at least as wide as the picture, so 64 area
//   columns never reach over more than 64 picture columns), and the palette,
//   kept as four 256-byte tables of the colours' bytes, turns them into
//   colours with two 128-byte table lookups and a blend per byte of colour;
// - elsewhere, or for an area narrower than the picture, each area pixel
//   through its picture column and the palette.
//
// TAV_PICTURE_WRITE, read whenever the area is prepared, chooses what is
// written, for measuring and testing: "plain" forces the second way for
// every area; "store-limit" writes the area with constant values in the
// same streaming stores, the most any picture write can hope for; "none"
// writes nothing at all.

#include "platform/sdl/scale.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TAV_X86 1
#define TAV_VBMI __attribute__((target("avx2,avx512f,avx512bw,avx512vbmi")))
#define TAV_AVX __attribute__((target("avx2")))
#endif

namespace {

constexpr int32_t PICTURE_W = 800;
constexpr int32_t PICTURE_H = 600;

enum class write_kind { picture, plain, store_limit, none };

write_kind kind = write_kind::picture;
uint32_t palette[256];
int32_t area_w, area_h;
std::vector<uint16_t> columns;  // picture column of each area column
std::vector<uint16_t> rows;     // picture row of each area row
// One area row in the surface's format, padded to whole 64-pixel groups.
std::vector<uint32_t> ready;

write_kind asked_kind() {
    const char* asked = std::getenv("TAV_PICTURE_WRITE");
    if (!asked) return write_kind::picture;
    if (std::strcmp(asked, "plain") == 0) return write_kind::plain;
    if (std::strcmp(asked, "store-limit") == 0) return write_kind::store_limit;
    if (std::strcmp(asked, "none") == 0) return write_kind::none;
    return write_kind::picture;
}

// The plain way: each area pixel through its picture column.
void ready_plain(const uint8_t* src) {
    const uint16_t* col = columns.data();
    uint32_t* out = ready.data();
    for (int32_t x = 0; x < area_w; ++x) out[x] = palette[src[col[x]]];
}

#if TAV_X86

bool has_vbmi() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi");
}

// The permute way, set up by prepare_vbmi: per group of 64 area columns,
// its first picture column, the bytes of the picture row a load may take
// from there, and the index of each of its pixels from that column.
bool vbmi;  // this area goes the permute way
std::vector<uint16_t> group_base;
std::vector<uint64_t> group_load;  // load mask: bytes inside the picture row
std::vector<uint8_t> group_pick;   // 64 per group
alignas(64) uint8_t colour_bytes[4][256];  // byte k of each palette colour

// Where the 64 indices of a group go so that the byte interleaves of
// ready_vbmi leave their colours in order: those interleaves work within
// 16-byte lanes, and put the index at position 16 * lane + 4 * k + j into
// colour 16 * k + 4 * lane + j of the group.
uint32_t interleaved(uint32_t pos) {
    const uint32_t lane = pos / 16, k = pos % 16 / 4, j = pos % 4;
    return 16 * k + 4 * lane + j;
}

void prepare_vbmi() {
    const int32_t groups = (area_w + 63) / 64;
    group_base.assign(groups, 0);
    group_load.assign(groups, 0);
    group_pick.assign(static_cast<size_t>(groups) * 64, 0);
    for (int32_t g = 0; g < groups; ++g) {
        const int32_t base = columns[64 * g];
        group_base[g] = static_cast<uint16_t>(base);
        const int32_t inside = PICTURE_W - base;
        group_load[g] = inside >= 64 ? ~0ull : (1ull << inside) - 1;
        for (uint32_t pos = 0; pos < 64; ++pos) {
            const int32_t x = 64 * g + static_cast<int32_t>(interleaved(pos));
            group_pick[64 * g + pos] =
                x < area_w ? static_cast<uint8_t>(columns[x] - base) : 0;
        }
    }
    for (int k = 0; k < 4; ++k) {
        for (int i = 0; i < 256; ++i) colour_bytes[k][i] = static_cast<uint8_t>(palette[i] >> (8 * k));
    }
}

// n pixels from `from` (cached) to `to` (the surface): the pixels up to
// the first 64-byte line and after the last one with plain stores, the
// whole lines between with streaming stores of 16 bytes (the baseline
// processor has nothing wider), the fence coming at the end of the frame.
void stream_row(uint32_t* to, const uint32_t* from, int32_t n) {
    int32_t x = 0;
    for (; x < n && (reinterpret_cast<uintptr_t>(to + x) & 63) != 0; ++x) to[x] = from[x];
    for (; x + 16 <= n; x += 16) {
        for (int i = 0; i < 16; i += 4) {
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + x + i),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x + i)));
        }
    }
    for (; x < n; ++x) to[x] = from[x];
}

// The same with whole 64-byte streaming stores.
TAV_VBMI void stream_row_wide(uint32_t* to, const uint32_t* from, int32_t n) {
    int32_t x = 0;
    for (; x < n && (reinterpret_cast<uintptr_t>(to + x) & 63) != 0; ++x) to[x] = from[x];
    for (; x + 16 <= n; x += 16) {
        _mm512_stream_si512(reinterpret_cast<__m512i*>(to + x), _mm512_loadu_si512(from + x));
    }
    for (; x < n; ++x) to[x] = from[x];
}

// The colours of the 64 area pixels of group g, in order, as four vectors
// of 16.
struct group_tables {
    __m512i table[4][4];
    bool constant[4];  // that byte is the same in every palette colour
    __m512i fixed[4];  // and this is it
};

[[gnu::always_inline]] TAV_VBMI inline void load_tables(group_tables& t) {
    for (int k = 0; k < 4; ++k) {
        for (int q = 0; q < 4; ++q) t.table[k][q] = _mm512_load_si512(colour_bytes[k] + 64 * q);
        t.constant[k] = true;
        for (int i = 1; i < 256; ++i) t.constant[k] &= colour_bytes[k][i] == colour_bytes[k][0];
        t.fixed[k] = _mm512_set1_epi8(static_cast<char>(colour_bytes[k][0]));
    }
}

[[gnu::always_inline]] TAV_VBMI inline void group_colours(const group_tables& t, int32_t g,
                                                          const uint8_t* src, __m512i out[4]) {
    const __m512i row = _mm512_maskz_loadu_epi8(group_load[g], src + group_base[g]);
    const __m512i pick = _mm512_loadu_si512(group_pick.data() + 64 * g);
    // (The zeroing form: GCC 12 takes the plain one's undefined
    // pass-through for an uninitialised value.)
    const __m512i index = _mm512_maskz_permutexvar_epi8(~0ull, pick, row);
    const __mmask64 high = _mm512_movepi8_mask(index);
    __m512i plane[4];
    for (int k = 0; k < 4; ++k) {
        // The byte that a surface without alpha leaves the same everywhere
        // costs no lookup.
        if (t.constant[k]) {
            plane[k] = t.fixed[k];
            continue;
        }
        const __m512i lo = _mm512_permutex2var_epi8(t.table[k][0], index, t.table[k][1]);
        const __m512i hi = _mm512_permutex2var_epi8(t.table[k][2], index, t.table[k][3]);
        plane[k] = _mm512_mask_blend_epi8(high, lo, hi);
    }
    const __m512i b01lo = _mm512_unpacklo_epi8(plane[0], plane[1]);
    const __m512i b01hi = _mm512_unpackhi_epi8(plane[0], plane[1]);
    const __m512i b23lo = _mm512_unpacklo_epi8(plane[2], plane[3]);
    const __m512i b23hi = _mm512_unpackhi_epi8(plane[2], plane[3]);
    out[0] = _mm512_unpacklo_epi16(b01lo, b23lo);
    out[1] = _mm512_unpackhi_epi16(b01lo, b23lo);
    out[2] = _mm512_unpacklo_epi16(b01hi, b23hi);
    out[3] = _mm512_unpackhi_epi16(b01hi, b23hi);
}

// One picture row into `ready`.
TAV_VBMI void ready_vbmi(const group_tables& t, const uint8_t* src) {
    const int32_t groups = static_cast<int32_t>(group_base.size());
    for (int32_t g = 0; g < groups; ++g) {
        __m512i c[4];
        group_colours(t, g, src, c);
        for (int i = 0; i < 4; ++i) _mm512_storeu_si512(ready.data() + 64 * g + 16 * i, c[i]);
    }
}

// The whole area the permute way. Where every area row starts on a cache
// line, as it does in a full-screen window, each group goes from the
// registers straight into every area row that shows its picture row;
// otherwise each picture row is made ready first and then streamed out.
TAV_VBMI void picture_vbmi(uint8_t* dst, int32_t pitch, const uint8_t* screen) {
    group_tables t;
    load_tables(t);
    const bool lines = reinterpret_cast<uintptr_t>(dst) % 64 == 0 && pitch % 64 == 0;
    const int32_t whole = area_w / 64;  // groups wholly inside the area
    for (int32_t y = 0; y < area_h;) {
        int32_t next = y + 1;
        while (next < area_h && rows[next] == rows[y]) ++next;
        const uint8_t* src = screen + static_cast<size_t>(rows[y]) * PICTURE_W;
        if (!lines) {
            ready_vbmi(t, src);
            for (int32_t r = y; r < next; ++r) {
                stream_row_wide(reinterpret_cast<uint32_t*>(dst + static_cast<int64_t>(r) * pitch),
                                ready.data(), area_w);
            }
            y = next;
            continue;
        }
        for (int32_t g = 0; g < whole; ++g) {
            __m512i c[4];
            group_colours(t, g, src, c);
            for (int32_t r = y; r < next; ++r) {
                auto* to = reinterpret_cast<__m512i*>(dst + static_cast<int64_t>(r) * pitch +
                                                      256 * static_cast<int64_t>(g));
                for (int i = 0; i < 4; ++i) _mm512_stream_si512(to + i, c[i]);
            }
        }
        if (whole * 64 < area_w) {
            __m512i c[4];
            group_colours(t, whole, src, c);
            for (int i = 0; i < 4; ++i) _mm512_storeu_si512(ready.data() + 16 * i, c[i]);
            for (int32_t r = y; r < next; ++r) {
                stream_row_wide(reinterpret_cast<uint32_t*>(dst + static_cast<int64_t>(r) * pitch +
                                                            256 * static_cast<int64_t>(whole)),
                                ready.data(), area_w - whole * 64);
            }
        }
        y = next;
    }
}

// The store limit: the same lines written with a constant, in 32-byte
// streaming stores (16-byte ones where the processor has no AVX2).
TAV_AVX void fill_row_avx2(uint32_t* to, int32_t n) {
    int32_t x = 0;
    for (; x < n && (reinterpret_cast<uintptr_t>(to + x) & 63) != 0; ++x) to[x] = 0;
    const __m256i zero = _mm256_setzero_si256();
    for (; x + 16 <= n; x += 16) {
        _mm256_stream_si256(reinterpret_cast<__m256i*>(to + x), zero);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(to + x + 8), zero);
    }
    for (; x < n; ++x) to[x] = 0;
}

void fill_row(uint32_t* to, int32_t n) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        fill_row_avx2(to, n);
        return;
    }
    int32_t x = 0;
    for (; x < n && (reinterpret_cast<uintptr_t>(to + x) & 63) != 0; ++x) to[x] = 0;
    const __m128i zero = _mm_setzero_si128();
    for (; x + 4 <= n; x += 4) _mm_stream_si128(reinterpret_cast<__m128i*>(to + x), zero);
    for (; x < n; ++x) to[x] = 0;
}

void fence() { _mm_sfence(); }

#else  // a processor without streaming stores that we know of

bool has_vbmi() { return false; }
constexpr bool vbmi = false;
void prepare_vbmi() {}
void picture_vbmi(uint8_t*, int32_t, const uint8_t*) {}
void stream_row(uint32_t* to, const uint32_t* from, int32_t n) {
    std::memcpy(to, from, static_cast<size_t>(n) * 4);
}
void fill_row(uint32_t* to, int32_t n) { std::memset(to, 0, static_cast<size_t>(n) * 4); }
void fence() {}

#endif

}  // namespace

void scale_prepare(const uint32_t* surface_palette, int32_t out_w, int32_t out_h) {
    kind = asked_kind();
    std::memcpy(palette, surface_palette, sizeof palette);
    area_w = out_w > 0 ? out_w : 0;
    area_h = out_h > 0 ? out_h : 0;
    columns.resize(static_cast<size_t>(area_w));
    for (int32_t x = 0; x < area_w; ++x) {
        columns[x] = static_cast<uint16_t>(static_cast<int64_t>(x) * PICTURE_W / area_w);
    }
    rows.resize(static_cast<size_t>(area_h));
    for (int32_t y = 0; y < area_h; ++y) {
        rows[y] = static_cast<uint16_t>(static_cast<int64_t>(y) * PICTURE_H / area_h);
    }
    ready.assign(static_cast<size_t>((area_w + 63) / 64) * 64, 0);
    static const bool processor_has_vbmi = has_vbmi();
    // Narrower than the picture, 64 area columns can reach over more than
    // one load of picture columns.
    const bool permutes = processor_has_vbmi && kind == write_kind::picture && area_w >= PICTURE_W;
#if TAV_X86
    vbmi = permutes;
#endif
    if (permutes) prepare_vbmi();
}

void scale_picture(uint8_t* dst, int32_t dst_pitch, const uint8_t* screen) {
    if (kind == write_kind::none) return;
    if (vbmi) {
        picture_vbmi(dst, dst_pitch, screen);
        fence();
        return;
    }
    int32_t shown = -1;  // the picture row that `ready` holds
    for (int32_t y = 0; y < area_h; ++y) {
        uint32_t* to = reinterpret_cast<uint32_t*>(dst + static_cast<int64_t>(y) * dst_pitch);
        if (kind == write_kind::store_limit) {
            fill_row(to, area_w);
            continue;
        }
        if (rows[y] != shown) {
            shown = rows[y];
            ready_plain(screen + static_cast<size_t>(shown) * PICTURE_W);
        }
        stream_row(to, ready.data(), area_w);
    }
    fence();
}
