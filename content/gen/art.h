// SPDX-License-Identifier: GPL-2.0-or-later
// What the content generator draws with: the palette's ramps, tileable
// noise, shapes as signed distances, and surfaces shaded by a light from
// the upper left, quantised to palette indices with ordered dithering.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/hpx.h"

namespace art {

// Ramps of 16 shades, dark to light; ramp k takes indices 16k to 16k + 15.
enum ramp : int {
    GREY = 0,  // 0 is black, 15 white
    STEEL,
    GRASS,
    EARTH,
    FIRE,
    RED,
    PURPLE,
    CYAN,
    OLIVE,
    ROCK,
    WATER,
    CONCRETE,
    GOLD,
    DEEP,   // the far layer's forest
    SMOKE,
    MISC,   // single colours: lamps; 255 is the transparent key
};
constexpr int LAMP_RED = 240, LAMP_GREEN = 241, LAMP_YELLOW = 242, LAMP_BLUE = 243,
              LAMP_WHITE = 244, STRIPE_YELLOW = 245, STRIPE_BLACK = 246;
constexpr int TRANSPARENT_KEY = 255;

tool::palette make_palette(std::vector<std::string>* notes);

constexpr float PI = 3.14159265f;

inline float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float mix(float a, float b, float t) { return a + (b - a) * t; }
inline float smooth(float e0, float e1, float x) {
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

uint32_t hash(uint32_t a, uint32_t b, uint32_t c);
float hash01(uint32_t a, uint32_t b, uint32_t c);
// Gradient noise in -1..1 that repeats every `period` lattice cells.
float noise(float x, float y, int period, uint32_t seed);
// Noise over a 128-pixel tile that repeats with the tile, so that tiles meet
// without seams: octaves of `cell`, cell/2, ... pixels.
float tile_fbm(float x, float y, int cell, int octaves, uint32_t seed);

struct vec2 {
    float x, y;
};
// Signed distance to a polygon made of closed contours, negative inside
// (even-odd rule, so inner contours are holes).
float sd_poly(const std::vector<std::vector<vec2>>& contours, vec2 p);
float sd_segment(vec2 p, vec2 a, vec2 b);  // unsigned
inline float sd_circle(vec2 p, vec2 c, float r) {
    return std::hypot(p.x - c.x, p.y - c.y) - r;
}
// An approximate distance to an ellipse, good near its edge.
float sd_ellipse(vec2 p, vec2 c, float rx, float ry);
float sd_box(vec2 p, vec2 c, float hx, float hy);

// A picture being made: each pixel has a ramp (or none: transparent), a
// shade and a height for the lighting.
struct surface {
    int w, h;
    std::vector<int> ramp;      // -1: transparent
    std::vector<float> shade;   // albedo 0..1 within the ramp
    std::vector<float> height;  // for normals
    std::vector<float> gloss;   // specular strength
    std::vector<float> glow;    // added after lighting
    std::vector<uint8_t> fixed; // 1: `fixed_index` is the pixel, unlit
    std::vector<uint8_t> fixed_index;
    surface(int w_, int h_);
    int at(int x, int y) const { return y * w + x; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    void set(int x, int y, int r, float shade_, float height_, float gloss_ = 0.f);
    void put_index(int x, int y, int index);
};

// Lights the surface (light from the upper left) and turns it into palette
// indices. `relief` scales the heights into slopes; `outline` puts a dark
// line round the opaque pixels (inside the image's bounds).
tool::image8 render(const surface& s, float relief, bool outline, float ambient = 0.38f);
// Unlit: each pixel's shade is its value.
tool::image8 flat(const surface& s);

// Index of shade `v` (0..1) of a ramp at pixel (x, y), dithered.
int dither(int ramp, float v, int x, int y);

bool save(const std::string& path, const tool::image8& im, const tool::palette& pal);

}  // namespace art
