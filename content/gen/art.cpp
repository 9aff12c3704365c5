// SPDX-License-Identifier: GPL-2.0-or-later
#include "content/gen/art.h"

#include <algorithm>

namespace art {

namespace {

// A colour at position t of a ramp. A list needs at least two stops, with t rising strictly from 0
// to 1, since fill_ramp divides by the gap between neighbours.
struct stop {
    float t, r, g, b;  // 6-bit components
};

void fill_ramp(tool::palette& p, int base, const std::vector<stop>& stops) {
    for (int i = 0; i < 16; ++i) {
        // Dividing by 15 puts entry 0 on the first stop and entry 15 on the last.
        const float t = i / 15.f;
        // k ends at the stop before t and never passes the last but one, so k + 1 exists. For
        // stops at 0, 0.45, 0.8 and 1, entry 8 has t = 0.533, which gives k = 1 and u = 0.24.
        size_t k = 0;
        while (k + 2 < stops.size() && stops[k + 1].t < t) ++k;
        const stop& a = stops[k];
        const stop& b = stops[k + 1];
        const float u = clamp01((t - a.t) / (b.t - a.t));
        const float c[3] = {mix(a.r, b.r, u), mix(a.g, b.g, u), mix(a.b, b.b, u)};
        for (int j = 0; j < 3; ++j) {
            p.rgb6[(base + i) * 3 + j] = static_cast<uint8_t>(std::lround(std::clamp(c[j], 0.f, 63.f)));
        }
    }
}

}  // namespace

tool::palette make_palette(std::vector<std::string>* notes) {
    tool::palette p;
    notes->assign(256, "");
    fill_ramp(p, 0, {{0, 0, 0, 0}, {1, 63, 63, 63}});
    (*notes)[0] = "black: the side columns and game-over rows";
    (*notes)[15] = "white: the frame-rate line";
    const struct {
        int ramp;
        const char* name;
        std::vector<stop> stops;
    } ramps[] = {
        {STEEL, "steel: the ship", {{0, 2, 3, 6}, {0.5f, 22, 27, 36}, {0.85f, 46, 51, 58}, {1, 62, 63, 63}}},
        {GRASS, "grass", {{0, 3, 7, 2}, {0.45f, 13, 26, 7}, {0.8f, 26, 42, 12}, {1, 42, 55, 22}}},
        {EARTH, "earth", {{0, 6, 3, 1}, {0.5f, 28, 18, 9}, {1, 54, 43, 28}}},
        {FIRE, "fire", {{0, 10, 1, 0}, {0.3f, 42, 6, 0}, {0.6f, 62, 30, 0}, {0.85f, 63, 54, 12}, {1, 63, 63, 50}}},
        {RED, "red: the dart", {{0, 8, 0, 1}, {0.5f, 42, 6, 6}, {0.85f, 60, 26, 18}, {1, 63, 48, 40}}},
        {PURPLE, "purple: the saucer", {{0, 6, 1, 9}, {0.5f, 30, 10, 40}, {0.85f, 50, 30, 60}, {1, 62, 50, 63}}},
        {CYAN, "cyan: glass and shots", {{0, 0, 4, 9}, {0.5f, 4, 30, 44}, {0.85f, 24, 56, 63}, {1, 52, 63, 63}}},
        {OLIVE, "olive: the bunker", {{0, 5, 6, 2}, {0.5f, 24, 27, 12}, {1, 50, 52, 32}}},
        {ROCK, "rock: cliffs", {{0, 7, 5, 4}, {0.5f, 30, 25, 18}, {1, 58, 54, 44}}},
        {WATER, "water: the far layer", {{0, 0, 3, 8}, {0.6f, 6, 20, 34}, {1, 30, 48, 58}}},
        {CONCRETE, "concrete", {{0, 5, 5, 5}, {0.5f, 28, 28, 26}, {1, 56, 56, 52}}},
        {GOLD, "gold: logo, bonus, labels", {{0, 12, 5, 0}, {0.45f, 48, 28, 2}, {0.8f, 63, 50, 10}, {1, 63, 63, 42}}},
        {DEEP, "deep green: the far layer", {{0, 1, 4, 5}, {0.5f, 8, 18, 16}, {1, 24, 38, 28}}},
        {SMOKE, "smoke", {{0, 4, 3, 3}, {0.5f, 20, 17, 16}, {1, 44, 40, 38}}},
    };
    for (const auto& r : ramps) {
        fill_ramp(p, r.ramp * 16, r.stops);
        (*notes)[r.ramp * 16] = r.name;
    }
    const struct {
        int index;
        uint8_t r, g, b;
        const char* name;
    } singles[] = {
        {LAMP_RED, 63, 12, 8, "lamp red"},       {LAMP_GREEN, 16, 63, 20, "lamp green"},
        {LAMP_YELLOW, 63, 58, 16, "lamp yellow"}, {LAMP_BLUE, 20, 40, 63, "lamp blue"},
        {LAMP_WHITE, 60, 63, 63, "lamp white"},  {STRIPE_YELLOW, 58, 46, 6, "hazard yellow"},
        {STRIPE_BLACK, 8, 8, 6, "hazard black"},
    };
    // This grey filler goes in before the single colours, so that those within 240 to 254
    // overwrite it.
    for (int i = 240; i < 255; ++i) {
        p.rgb6[i * 3] = p.rgb6[i * 3 + 1] = p.rgb6[i * 3 + 2] = 32;
    }
    for (const auto& s : singles) {
        p.rgb6[s.index * 3] = s.r;
        p.rgb6[s.index * 3 + 1] = s.g;
        p.rgb6[s.index * 3 + 2] = s.b;
        (*notes)[s.index] = s.name;
    }
    p.rgb6[255 * 3] = 63;
    p.rgb6[255 * 3 + 1] = 0;
    p.rgb6[255 * 3 + 2] = 63;
    (*notes)[255] = "transparent in the source images (never drawn)";
    return p;
}

// Unsigned overflow wraps by definition here. The shifts bring high bits down between the
// multiplications, so that neighbouring coordinates give unrelated values.
uint32_t hash(uint32_t a, uint32_t b, uint32_t c) {
    uint32_t h = a * 0x8da6b343u ^ b * 0xd8163841u ^ c * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h;
}

float hash01(uint32_t a, uint32_t b, uint32_t c) {
    // A float holds 24 bits exactly, so the largest result is 16777215 / 16777216 and 1 is never
    // reached.
    return (hash(a, b, c) & 0xFFFFFF) / static_cast<float>(0x1000000);
}

// Gradient noise: each lattice corner gets a hashed direction, and the four dot products with the
// offsets to the point are blended. The pattern repeats after period cells in both directions;
// period must be at least 1.
float noise(float x, float y, int period, uint32_t seed) {
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    const auto grad = [&](int ix, int iy, float dx, float dy) {
        // The second modulo brings negative cells into range: with period 8, cell -1 becomes 7.
        const uint32_t px = static_cast<uint32_t>(((ix % period) + period) % period);
        const uint32_t py = static_cast<uint32_t>(((iy % period) + period) % period);
        const float a = hash01(px, py, seed) * 2 * PI;
        return std::cos(a) * dx + std::sin(a) * dy;
    };
    // This fade curve has zero slope and curvature at 0 and 1, so no creases show along the cell
    // borders.
    const float u = fx * fx * fx * (fx * (fx * 6 - 15) + 10);
    const float v = fy * fy * fy * (fy * (fy * 6 - 15) + 10);
    const float n00 = grad(x0, y0, fx, fy), n10 = grad(x0 + 1, y0, fx - 1, fy);
    const float n01 = grad(x0, y0 + 1, fx, fy - 1), n11 = grad(x0 + 1, y0 + 1, fx - 1, fy - 1);
    // With unit gradients the blend peaks near 0.707, and 1.4 stretches that to about -1 to 1.
    return 1.4f * mix(mix(n00, n10, u), mix(n01, n11, u), v);
}

// Sums octaves of half the cell size and half the strength each. The period of 128 / cell makes
// the result repeat every 128 pixels, provided cell divides 128. At least one octave must run, or
// norm stays 0.
float tile_fbm(float x, float y, int cell, int octaves, uint32_t seed) {
    float sum = 0, amp = 1, norm = 0;
    // Small cells end the sum early: a cell of 4 gives octaves at 4, 2 and 1, however many are
    // asked for.
    for (int o = 0; o < octaves && cell >= 1; ++o) {
        sum += amp * noise(x / cell, y / cell, 128 / cell, seed + o * 101);
        norm += amp;
        amp *= 0.5f;
        cell /= 2;
    }
    return sum / norm;
}

float sd_segment(vec2 p, vec2 a, vec2 b) {
    const float bx = b.x - a.x, by = b.y - a.y;
    const float px = p.x - a.x, py = p.y - a.y;
    const float len = bx * bx + by * by;
    // len is the squared length. Clamping t makes points beyond an end measure to that end, and a
    // segment of zero length counts as a point.
    const float t = len > 0 ? clamp01((px * bx + py * by) / len) : 0;
    return std::hypot(px - bx * t, py - by * t);
}

// Negative inside, positive outside. Crossings are counted over all contours together, so a
// contour within another cuts a hole.
float sd_poly(const std::vector<std::vector<vec2>>& contours, vec2 p) {
    float d = 1e9f;
    bool in = false;
    for (const auto& c : contours) {
        for (size_t i = 0, j = c.size() - 1; i < c.size(); j = i++) {
            d = std::min(d, sd_segment(p, c[j], c[i]));
            // Comparing with > on both ends counts a shared corner once and leaves out level
            // edges, which would divide by zero below.
            if ((c[i].y > p.y) != (c[j].y > p.y) &&
                p.x < (c[j].x - c[i].x) * (p.y - c[i].y) / (c[j].y - c[i].y) + c[i].x) {
                in = !in;
            }
        }
    }
    return in ? -d : d;
}

// Exact on the outline and for circles, an estimate elsewhere: with radii 20 and 10, a point 40 to
// the side gives 10, though the outline is 20 away. Neither radius may be 0.
float sd_ellipse(vec2 p, vec2 c, float rx, float ry) {
    const float dx = (p.x - c.x) / rx, dy = (p.y - c.y) / ry;
    const float k = std::sqrt(dx * dx + dy * dy);
    return (k - 1) * std::min(rx, ry);
}

float sd_box(vec2 p, vec2 c, float hx, float hy) {
    const float dx = std::fabs(p.x - c.x) - hx, dy = std::fabs(p.y - c.y) - hy;
    const float ox = std::max(dx, 0.f), oy = std::max(dy, 0.f);
    // The first term measures outside the box, the second inside. With half sizes 10 and 5, an
    // offset of (13, 9) gives hypot(3, 4) = 5, and the centre gives -5.
    return std::hypot(ox, oy) + std::min(std::max(dx, dy), 0.f);
}

// A ramp of -1 marks an empty pixel, which render and flat leave transparent.
surface::surface(int w_, int h_)
    : w(w_), h(h_), ramp(w_ * h_, -1), shade(w_ * h_, 0), height(w_ * h_, 0),
      gloss(w_ * h_, 0), glow(w_ * h_, 0), fixed(w_ * h_, 0), fixed_index(w_ * h_, 0) {}

void surface::set(int x, int y, int r, float shade_, float height_, float gloss_) {
    if (!inside(x, y)) return;
    const int i = at(x, y);
    ramp[i] = r;
    shade[i] = shade_;
    height[i] = height_;
    gloss[i] = gloss_;
    // The pixel takes its colour from the ramp again, even after put_index. Its glow is kept.
    fixed[i] = 0;
}

void surface::put_index(int x, int y, int index) {
    if (!inside(x, y)) return;
    const int i = at(x, y);
    fixed[i] = 1;
    fixed_index[i] = static_cast<uint8_t>(index);
    // An empty pixel needs some ramp, or render and flat would skip it along with its fixed index.
    if (ramp[i] < 0) ramp[i] = MISC;
}

namespace {

const float bayer[4][4] = {
    {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

}  // namespace

// Rounds v to one of 16 levels with a threshold that varies over a 4 by 4 block. For v = 0.5 the
// scaled value is 7.5, so half of the block gets level 7 and half level 8.
int dither(int r, float v, int x, int y) {
    const float b = (bayer[y & 3][x & 3] + 0.5f) / 16.f;
    int level = static_cast<int>(std::floor(clamp01(v) * 15.f + b));
    level = std::clamp(level, 0, 15);
    // The grey ramp starts at palette entry 0, so its level is already the index.
    if (r == GREY) return level;
    return r * 16 + level;
}

tool::image8 render(const surface& s, float relief, bool outline, float ambient) {
    tool::image8 im = tool::image_blank(static_cast<uint16_t>(s.w), static_cast<uint16_t>(s.h));
    // The light comes from the upper left and a little from the front.
    const float lx = -0.5f, ly = -0.62f, lz = 0.6f;
    const float ll = std::sqrt(lx * lx + ly * ly + lz * lz);
    const auto height_at = [&](int x, int y, float self) {
        // Empty neighbours count as 0.6 lower than the pixel itself, so the rim of a shape slopes
        // away and is shaded as an edge.
        if (!s.inside(x, y) || s.ramp[s.at(x, y)] < 0) return self - 0.6f;
        return s.height[s.at(x, y)];
    };
    for (int y = 0; y < s.h; ++y) {
        for (int x = 0; x < s.w; ++x) {
            const int i = s.at(x, y);
            if (s.ramp[i] < 0) continue;
            im.opaque[i] = 1;
            if (s.fixed[i]) {
                im.index[i] = s.fixed_index[i];
                continue;
            }
            const float hc = s.height[i];
            // Half the difference between the two neighbours is the slope at this pixel; relief
            // exaggerates or flattens it.
            const float dx = (height_at(x + 1, y, hc) - height_at(x - 1, y, hc)) * 0.5f * relief;
            const float dy = (height_at(x, y + 1, hc) - height_at(x, y - 1, hc)) * 0.5f * relief;
            const float nl = std::sqrt(dx * dx + dy * dy + 1);
            const float nx = -dx / nl, ny = -dy / nl, nz = 1 / nl;
            const float ndl = (nx * lx + ny * ly + nz * lz) / ll;
            const float diffuse = std::max(0.f, ndl);
            // Reflection of the light against a viewer straight above.
            const float rz = 2 * ndl * nz - lz / ll;
            const float spec = std::pow(std::max(0.f, rz), 12.f) * s.gloss[i];
            // Glow and highlight are added after the lighting, so they show on sides turned from
            // the light too. The sum may pass 1, as dither clamps it.
            const float v = s.shade[i] * (ambient + (1 - ambient) * 1.25f * diffuse) + spec + s.glow[i];
            im.index[i] = static_cast<uint8_t>(dither(s.ramp[i], v, x, y));
        }
    }
    if (outline) {
        // Testing against a copy keeps the outline one pixel wide, since new outline pixels would
        // otherwise spread to their neighbours. It lies outside the shape, so a shape that touches
        // the image border has none there.
        std::vector<uint8_t> solid = im.opaque;
        for (int y = 0; y < s.h; ++y) {
            for (int x = 0; x < s.w; ++x) {
                const int i = s.at(x, y);
                if (solid[i]) continue;
                bool edge = false;
                const int d[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
                for (const auto& o : d) {
                    const int nx = x + o[0], ny = y + o[1];
                    if (s.inside(nx, ny) && solid[s.at(nx, ny)]) edge = true;
                }
                if (edge) {
                    im.opaque[i] = 1;
                    im.index[i] = 0;
                }
            }
        }
    }
    return im;
}

// Height and gloss play no part here, which suits pictures that must keep the brightness they were
// drawn with.
tool::image8 flat(const surface& s) {
    tool::image8 im = tool::image_blank(static_cast<uint16_t>(s.w), static_cast<uint16_t>(s.h));
    for (int y = 0; y < s.h; ++y) {
        for (int x = 0; x < s.w; ++x) {
            const int i = s.at(x, y);
            if (s.ramp[i] < 0) continue;
            im.opaque[i] = 1;
            im.index[i] = s.fixed[i] ? s.fixed_index[i]
                                     : static_cast<uint8_t>(dither(s.ramp[i], s.shade[i] + s.glow[i], x, y));
        }
    }
    return im;
}

bool save(const std::string& path, const tool::image8& im, const tool::palette& pal) {
    // Sources keep index 255 for their transparent pixels, so that an
    // editor shows the palette's own order.
    std::vector<uint8_t> index = im.index;
    for (size_t i = 0; i < index.size(); ++i) {
        if (!im.opaque[i]) index[i] = TRANSPARENT_KEY;
    }
    tool::tool_error err;
    if (!tool::png_save_indexed(path, im.width, im.height, index,
                                tool::palette_rgba(pal, TRANSPARENT_KEY), &err)) {
        std::fprintf(stderr, "%s\n", tool::error_text(err).c_str());
        return false;
    }
    return true;
}

}  // namespace art
