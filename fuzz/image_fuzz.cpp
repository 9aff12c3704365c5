// Random bytes as an image: hpx_check decides, and whatever it accepts is
// drawn with every blitter at a position and clip window taken from the
// input. Nothing may read past the image or write past the destination.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "video/sprite.h"

namespace {

constexpr uint16_t DW = 200, DH = 120;

std::vector<uint8_t> destination() {
    std::vector<uint8_t> d(4 + DW * DH, 0x55);
    d[0] = DW & 0xFF;
    d[1] = DW >> 8;
    d[2] = DH & 0xFF;
    d[3] = DH >> 8;
    return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const int32_t x = in.ConsumeIntegralInRange<int32_t>(-300, 300);
    const int32_t y = in.ConsumeIntegralInRange<int32_t>(-300, 300);
    clip_window clip;
    clip.top = in.ConsumeIntegralInRange<int32_t>(0, DH);
    clip.bottom = in.ConsumeIntegralInRange<int32_t>(0, DH);
    clip.left = in.ConsumeIntegralInRange<int32_t>(0, DW);
    clip.right = in.ConsumeIntegralInRange<int32_t>(clip.left, DW);
    // The image in a buffer of its own exact size.
    const std::vector<uint8_t> image = in.ConsumeRemainingBytes<uint8_t>();
    const uint32_t n = static_cast<uint32_t>(image.size());
    if (!hpx_check(image.data(), n, false)) return 0;

    const int32_t w = hpx_width(image.data());
    const int32_t h = hpx_height(image.data());
    std::vector<uint8_t> dst = destination();
    clip_rect = clip;
    draw_x = x;
    draw_y = y;
    blit_rle_clip(image.data(), dst.data());
    // The other blitters leave the columns to their callers, and blit_rle
    // the rows as well.
    if (w <= DW) {
        draw_x = (x % (DW - w + 1) + (DW - w + 1)) % (DW - w + 1);
        blit_rle_vclip(image.data(), dst.data());
        if (h <= DH) {
            draw_y = (y % (DH - h + 1) + (DH - h + 1)) % (DH - h + 1);
            blit_rle(image.data(), dst.data());
        }
    }
    if (hpx_check(image.data(), n, true)) {
        std::vector<uint8_t> raw(4 + static_cast<size_t>(w) * h);
        rle_to_raw(raw.data(), image.data());
        if (w <= DW) {
            draw_y = y;
            blit_raw(raw.data(), dst.data());
        }
    }
    return 0;
}
