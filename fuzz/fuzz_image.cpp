// SPDX-License-Identifier: GPL-2.0-or-later
// Bytes as an image, after ten bytes of drawing parameters: hpx_check
// decides, and whatever it accepts is drawn with every blitter at a
// position and clip window taken from the parameters, and turned into a
// raw image when it has full rows. Nothing may read past the image or
// write past the destination.

#include <cstdint>
#include <vector>

#include "fuzz/fuzz.h"
#include "video/sprite.h"

namespace {

constexpr int32_t DW = 200, DH = 120;
constexpr size_t PARAMS = 10;

std::vector<uint8_t> destination() {
    std::vector<uint8_t> d(4 + DW * DH, 0x55);
    d[0] = DW & 0xFF;
    d[1] = DW >> 8;
    d[2] = DH & 0xFF;
    d[3] = DH >> 8;
    return d;
}

int32_t s16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

// `v` brought into 0 .. n - 1.
int32_t wrap(int32_t v, int32_t n) { return (v % n + n) % n; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < PARAMS) return 0;
    const int32_t x = wrap(s16(data), 601) - 300;
    const int32_t y = wrap(s16(data + 2), 601) - 300;
    clip_window clip;
    clip.top = data[4] % (DH + 1);
    clip.bottom = data[5] % (DH + 1);
    clip.left = data[6] % (DW + 1);
    clip.right = clip.left + data[7] % (DW - clip.left + 1);
    // The image in a buffer of its own exact size.
    const std::vector<uint8_t> image(data + PARAMS, data + size);
    const uint32_t n = static_cast<uint32_t>(image.size());
    if (!hpx_check(image.data(), n, false)) return 0;

    const int32_t w = hpx_width(image.data());
    const int32_t h = hpx_height(image.data());
    static std::vector<uint8_t> dst = destination();
    clip_rect = clip;
    draw_x = x;
    draw_y = y;
    blit_rle_clip(image.data(), dst.data());
    // The other blitters leave the columns to their callers, and blit_rle
    // the rows as well.
    if (w <= DW) {
        draw_x = wrap(x, DW - w + 1);
        blit_rle_vclip(image.data(), dst.data());
        if (h <= DH) {
            draw_y = wrap(y, DH - h + 1);
            blit_rle(image.data(), dst.data());
        }
    }
    if (hpx_check(image.data(), n, true)) {
        std::vector<uint8_t> raw(4 + static_cast<size_t>(w) * h);
        rle_to_raw(raw.data(), image.data());
        if (w <= DW) {
            draw_x = wrap(x, DW - w + 1);
            draw_y = y;
            blit_raw(raw.data(), dst.data());
        }
    }
    return 0;
}
