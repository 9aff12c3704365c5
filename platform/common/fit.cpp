// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/common/fit.h"

namespace {

int32_t clamp(int32_t v, int32_t lo, int32_t hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

// Rounds towards minus infinity, so that the pixel left of the picture
// maps to -1 rather than 0.
int32_t floor_div(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return static_cast<int32_t>((a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q);
}

}  // namespace

fit_rect fit_picture(int32_t window_w, int32_t window_h) {
    if (window_w <= 0 || window_h <= 0) return fit_rect{0, 0, 0, 0};
    // The width that the whole height allows, or the height the whole
    // width allows, whichever fits.
    int32_t w = window_w, h = window_h;
    if (static_cast<int64_t>(window_w) * FIT_PICTURE_H >
        static_cast<int64_t>(window_h) * FIT_PICTURE_W) {
        w = static_cast<int32_t>(static_cast<int64_t>(window_h) * FIT_PICTURE_W / FIT_PICTURE_H);
    } else {
        h = static_cast<int32_t>(static_cast<int64_t>(window_w) * FIT_PICTURE_H / FIT_PICTURE_W);
    }
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    return fit_rect{(window_w - w) / 2, (window_h - h) / 2, w, h};
}

uint32_t fit_client_lparam(const fit_rect& fit, int32_t wx, int32_t wy) {
    int32_t px = 0, py = 0;
    if (fit.w > 0 && fit.h > 0) {
        px = floor_div(static_cast<int64_t>(wx - fit.x) * FIT_PICTURE_W, fit.w);
        py = floor_div(static_cast<int64_t>(wy - fit.y) * FIT_PICTURE_H, fit.h);
    }
    const int32_t cx = clamp(px - FIT_CLIENT_LEFT, 0, FIT_CLIENT_W - 1);
    const int32_t cy = clamp(py, 0, FIT_CLIENT_H - 1);
    return (static_cast<uint32_t>(cy) << 16) | static_cast<uint32_t>(cx);
}
