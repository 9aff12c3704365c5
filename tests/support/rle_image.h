// Kept for the benchmarks until they take solid_image from
// tests/support/images.h (library tav_test_builders) themselves.
#pragma once

#include "tests/support/images.h"

inline bytes fill_image(uint16_t width, uint16_t height, uint8_t colour) {
    return solid_image(width, height, colour);
}
