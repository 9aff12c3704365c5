// A run-length image of one colour, any width: each row is fill runs of at
// most 128 pixels. Free of the test framework, so benchmarks use it too.
#pragma once

#include <cstdint>
#include <vector>

inline std::vector<uint8_t> fill_image(uint16_t width, uint16_t height,
                                       uint8_t colour) {
    std::vector<uint8_t> b = {static_cast<uint8_t>(width),
                              static_cast<uint8_t>(width >> 8),
                              static_cast<uint8_t>(height),
                              static_cast<uint8_t>(height >> 8)};
    for (uint16_t y = 0; y < height; ++y) {
        for (uint16_t left = width; left > 0;) {
            const uint16_t run = left > 128 ? 128 : left;
            b.push_back(static_cast<uint8_t>(256 - run));
            b.push_back(colour);
            left = static_cast<uint16_t>(left - run);
        }
        b.push_back(0);
        b.push_back(0);
    }
    return b;
}
