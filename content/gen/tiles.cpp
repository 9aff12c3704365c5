// SPDX-License-Identifier: GPL-2.0-or-later
#include "content/gen/tiles.h"

#include <algorithm>
#include <functional>

#include "content/gen/art.h"

namespace art {

namespace {

// The side of a tile in pixels. It can't be changed alone: the middle at 64, the mask 127 in
// ground and the sizes of the structures all assume 128.
constexpr int T = 128;

// One pixel before dithering. A negative ramp means transparent, 0 to 255 names a colour ramp with
// v as the brightness on it, and 256 or more carries a finished palette index, for which v is
// ignored.
struct texel {
    int ramp;
    float v;
};

// The grass and earth that every near tile stands on. Along its edges it is
// the same in every tile, so any two tiles meet without a seam; inside,
// each `variant` has noise of its own, so that the grid does not show.
uint32_t ground_variant = 0;
// The blend weight follows the distance to the nearest edge: at (10, 64) that is min(10, 118, 64,
// 64) = 10, early in the climb from 4 to 40.
float edge_weight(float x, float y) {
    const float e = std::min(std::min(x, T - x), std::min(y, T - y));
    return smooth(4, 40, e);
}
texel ground(float x, float y) {
    const float w = edge_weight(x, y);
    // The centre pixel's w serves the four neighbour samples too, so the slopes below come from
    // the noise alone and not from the change of the weight across the tile.
    const auto height = [w](float px, float py) {
        const float base = tile_fbm(px, py, 32, 4, 101);
        return w > 0 ? mix(base, tile_fbm(px, py, 32, 4, 2000 + ground_variant * 17), w) : base;
    };
    const float n = height(x, y);
    const float gx = height(x + 1, y) - height(x - 1, y);
    const float gy = height(x, y + 1) - height(x, y - 1);
    // The light comes from the top left: ground rising to the right or downwards faces it and gets
    // brighter. With gx = 0.1 and gy = 0 the light is 0.21, which adds 0.168 to the grass.
    const float light = -(gx * -0.6f + gy * -0.8f) * 3.5f;
    // Earth shows only inside a tile, so that its patches do not repeat
    // along the grid.
    const float dirt = mix(-0.5f, tile_fbm(x, y, 32, 3, 3000 + ground_variant * 13), w) +
                       0.08f * tile_fbm(x, y, 4, 1, 7);
    // The seed is fixed, so the speckles fall on the same pixels in every variant and cannot break
    // the match along the edges.
    const float speck = hash01(static_cast<uint32_t>(x) & 127, static_cast<uint32_t>(y) & 127, 9);
    if (dirt > 0.2f) return {EARTH, 0.42f + 0.2f * n + light + (speck > 0.93f ? 0.15f : 0.f)};
    float v = 0.47f + 0.18f * n + 0.8f * light;
    if (speck > 0.985f) v += 0.18f;
    if (speck < 0.015f) v -= 0.14f;
    return {GRASS, v};
}

// The far layer's ground: a dim forest seen from high above.
texel far_ground(float x, float y) {
    const float n = tile_fbm(x, y, 32, 4, 303);
    const float fine = tile_fbm(x, y, 8, 2, 304);
    return {DEEP, 0.42f + 0.2f * n + 0.12f * fine};
}

// Calls f once for each pixel, row by row. A pixel with a negative ramp is left as image_blank
// made it; make_tiles later finds the holes by looking for pixels that are not opaque.
tool::image8 paint(const std::function<texel(int, int)>& f) {
    tool::image8 im = tool::image_blank(T, T);
    for (int y = 0; y < T; ++y) {
        for (int x = 0; x < T; ++x) {
            const texel t = f(x, y);
            const int i = y * T + x;
            if (t.ramp < 0) continue;
            im.opaque[i] = 1;
            // A texel made by index_texel(5) has ramp 261 and is stored as 5 without dithering;
            // other ramps let dither choose the index from brightness and position.
            im.index[i] = static_cast<uint8_t>(t.ramp >= 256 ? t.ramp - 256 : dither(t.ramp, t.v, x, y));
        }
    }
    return im;
}

// A fixed palette index as a texel.
texel index_texel(int index) { return {256 + index, 0}; }

// Puts a rendered structure over a tile, with its shadow cast down and to
// the right onto the ground.
void place(tool::image8& tile, const tool::image8& thing, int shadow = 5) {
    for (int y = 0; y < T; ++y) {
        for (int x = 0; x < T; ++x) {
            // Looks back from the ground pixel to the one that would shade it: with a shadow of 5,
            // the pixel (50, 50) is dark if the thing covers (45, 45).
            const int sx = x - shadow, sy = y - shadow;
            if (sx < 0 || sy < 0 || !thing.opaque[sy * T + sx]) continue;
            const int i = y * T + x;
            if (thing.opaque[i] || !tile.opaque[i]) continue;
            // The low four bits are the shade within a ramp and the high four the ramp itself.
            // Stopping at 0 keeps the shadow in its own ramp: 0x37 becomes 0x32, and 0x33 becomes
            // 0x30 rather than a colour of the ramp below.
            const int level = tile.index[i] & 15;
            tile.index[i] = static_cast<uint8_t>((tile.index[i] & 0xF0) | std::max(0, level - 5));
        }
    }
    for (int i = 0; i < T * T; ++i) {
        if (thing.opaque[i]) {
            tile.index[i] = thing.index[i];
            tile.opaque[i] = 1;
        }
    }
}

tool::image8 grass_tile() {
    return paint([](int x, int y) { return ground(static_cast<float>(x), static_cast<float>(y)); });
}

// Roads: concrete with kerbs and a dashed middle line. `d` is the distance
// from the road's middle line, `s` the distance along it.
const float ROAD_HALF = 17.f;
// The caller passes d without sign. Beyond the road's half width the result is transparent, which
// lets road_tile try another arm or fall back to the ground.
texel road_texel(float d, float s, float x, float y, bool dashes) {
    const float n = tile_fbm(x, y, 16, 3, 404);
    if (d > ROAD_HALF) return {-1, 0};
    if (d > ROAD_HALF - 2.5f) return {CONCRETE, 0.72f + 0.05f * n};  // kerb
    if (dashes && d < 1.6f) {
        // A dash covers 8 of every 16 units. The 4 centres one on s = 0, so a straight tile begins
        // and ends with half a dash and its neighbour supplies the rest; 1600 is a multiple of 16
        // that keeps the sum positive without moving the pattern.
        const float phase = std::fmod(s + 4.f + 1600.f, 16.f);
        if (phase < 8.f) return index_texel(STRIPE_YELLOW);
    }
    return {CONCRETE, 0.36f + 0.08f * n + (d > ROAD_HALF - 4 ? -0.08f : 0.f)};
}

tool::image8 road_tile(int kind) {
    // 0 vertical, 1 horizontal, 2 crossing, 3-6 turns joining
    // bottom-right, bottom-left, top-right, top-left; 7 and 8 junctions of
    // left and right with bottom, with top.
    return paint([kind](int ix, int iy) {
        // Pixel centres make the road symmetric: columns 63 and 64 both lie 0.5 from the middle
        // line at 64.
        const float x = ix + 0.5f, y = iy + 0.5f;
        texel t{-1, 0};
        // In a crossing the dashes stop within 17 pixels of the centre, where the other road
        // passes.
        if (kind == 0 || kind == 2) t = road_texel(std::fabs(x - 64), y, x, y, kind == 0 || std::fabs(y - 64) > ROAD_HALF);
        if ((kind == 7 && y > 64) || (kind == 8 && y < 64)) {
            t = road_texel(std::fabs(x - 64), y, x, y, std::fabs(y - 64) > ROAD_HALF);
        }
        // The horizontal arm fills just the pixels that the vertical one left empty, so the order
        // of these blocks decides who owns the shared square.
        if ((kind == 1 || kind == 2 || kind >= 7) && t.ramp < 0) {
            t = road_texel(std::fabs(y - 64), x, x, y, kind == 1 || std::fabs(x - 64) > ROAD_HALF);
        }
        if (kind >= 3 && kind <= 6) {
            // A turn is a circle of radius 64 around one corner of the tile. For kind 3 the corner
            // is (128, 128), so the road meets the bottom edge at x = 64 and the right edge at y =
            // 64, exactly where straight roads arrive.
            const float cx = (kind == 3 || kind == 5) ? 128.f : 0.f;
            const float cy = (kind == 3 || kind == 4) ? 128.f : 0.f;
            const float r = std::hypot(x - cx, y - cy);
            // Six dashes along the quarter circle, half a dash at each end.
            const float angle = std::atan2(std::fabs(y - cy), std::fabs(x - cx));
            // Scales the quarter turn to 96 units, a multiple of the 16-unit dash period, so both
            // ends are in step with the straight roads. The true arc is about 100.5 pixels, which
            // stretches the dashes slightly.
            const float s = angle / (PI / 2) * 6 * 16;
            t = road_texel(std::fabs(r - 64), s, x, y, true);
        }
        // Whole coordinates, as in grass_tile, give the same edge pixels as plain grass; the
        // half-pixel ones would shift the ground against its neighbours.
        if (t.ramp < 0) return ground(static_cast<float>(ix), static_cast<float>(iy));
        return t;
    });
}

// The ground with holes: the corners say where the ground is, the shared
// noise bends the rims, and cliffs of rock fall into the depth.
tool::image8 hole_tile(int corners) {
    const float tl = corners & 1 ? 1.f : 0.f, tr = corners & 2 ? 1.f : 0.f;
    const float bl = corners & 4 ? 1.f : 0.f, br = corners & 8 ? 1.f : 0.f;
    // Blends the four corners across the tile and adds noise; ground is where the result reaches
    // 0.5. Along an edge the blend depends on that edge's two corners alone, so neighbours that
    // agree on them share a rim. With both top corners set, the blend is 1 - y / 128 and the rim
    // wavers around y = 64.
    const auto field = [&](float x, float y) {
        const float u = x / T, v = y / T;
        const float base = mix(mix(tl, tr, u), mix(bl, br, u), v);
        return base + 0.27f * tile_fbm(x, y, 32, 3, 505);
    };
    return paint([&](int ix, int iy) -> texel {
        const float x = ix + 0.5f, y = iy + 0.5f;
        const float f = field(x, y);
        if (f < 0.5f) return {-1, 0};
        const float gx = field(x + 1, y) - field(x - 1, y);
        const float gy = field(x, y + 1) - field(x, y - 1);
        // The differences span two pixels, hence the half. The lower limit keeps the division
        // below finite where the field is flat.
        const float slope = std::max(0.004f, std::hypot(gx, gy) * 0.5f);
        // For example, f = 0.54 on a slope of 0.008 gives 5 pixels, which is on the cliff; ground
        // starts at 10.
        const float d = (f - 0.5f) / slope;  // pixels from the rim
        if (d < 1.2f) return {ROCK, 0.12f};
        if (d < 10.f) {
            // The cliff faces the hole; faces turned to the light are bright.
            const float nx = -gx / (2 * slope), ny = -gy / (2 * slope);
            const float facing = (nx * -0.6f + ny * -0.8f);
            const float rock = tile_fbm(x, y, 8, 2, 606);
            return {ROCK, 0.36f + 0.28f * facing + 0.12f * rock - 0.16f * (10.f - d) / 10.f};
        }
        texel g = ground(static_cast<float>(ix), static_cast<float>(iy));
        if (d < 12.f) g.v += 0.12f;  // the lit lip of the rim
        return g;
    });
}

// Structures, drawn with the lit surfaces of the sprites.
tool::image8 helipad() {
    surface s(T, T);
    for (int y = 0; y < T; ++y) {
        for (int x = 0; x < T; ++x) {
            const vec2 p{x + 0.5f, y + 0.5f};
            const float d = sd_box(p, {64, 64}, 48, 48);
            if (d > 0) continue;
            const float r = std::hypot(p.x - 64, p.y - 64);
            const float n = tile_fbm(p.x, p.y, 16, 2, 707);
            // Inside the box d is negative, so -d is the depth from the border. The height climbs
            // over the first 3 pixels, which gives the slab a bevelled edge.
            s.set(x, y, CONCRETE, 0.5f + 0.06f * n, 1.0f * smooth(0, 3, -d), 0.1f);
            if (std::fabs(r - 36) < 2.5f) s.put_index(x, y, STRIPE_YELLOW);
            // The letter H.
            const bool h = (std::fabs(p.x - 52) < 4 || std::fabs(p.x - 76) < 4 || std::fabs(p.y - 64) < 3.5f) &&
                           std::fabs(p.x - 64) < 16 && std::fabs(p.y - 64) < 18;
            if (h) s.set(x, y, GREY, 0.95f, 1.0f, 0.f);
        }
    }
    const int lamps[4][2] = {{18, 18}, {108, 18}, {18, 108}, {108, 108}};
    for (const auto& l : lamps) {
        // The two bits of k step through a block of 2 x 2 pixels.
        for (int k = 0; k < 4; ++k) s.put_index(l[0] + (k & 1), l[1] + (k >> 1), LAMP_BLUE);
    }
    return render(s, 1.f, true);
}

tool::image8 bunker_site() {
    surface s(T, T);
    for (int y = 0; y < T; ++y) {
        for (int x = 0; x < T; ++x) {
            const vec2 p{x + 0.5f, y + 0.5f};
            const float d = sd_box(p, {64, 64}, 60, 54);
            if (d > 0) continue;
            const float n = tile_fbm(p.x, p.y, 16, 3, 808);
            // The concrete is darkest in the middle and gains up to 0.1 in brightness by 50 pixels
            // out.
            const float scorch = std::hypot(p.x - 64, p.y - 64) / 50.f;
            s.set(x, y, CONCRETE, 0.3f + 0.08f * n + 0.1f * clamp01(scorch), 0.6f * smooth(0, 3, -d), 0.05f);
            if (-d < 5 && -d > 1.5f) {
                // Diagonal stripes, 8 pixels wide along x. Adding 256 keeps the value positive,
                // since a negative odd number would give -1 from the remainder.
                const bool yellow = static_cast<int>(std::floor((p.x - p.y + 256) / 8.f)) % 2 == 0;
                s.put_index(x, y, yellow ? STRIPE_YELLOW : STRIPE_BLACK);
            }
        }
    }
    return render(s, 1.f, true);
}

tool::image8 hangar() {
    surface s(T, T);
    for (int y = 0; y < T; ++y) {
        for (int x = 0; x < T; ++x) {
            const vec2 p{x + 0.5f, y + 0.5f};
            // An apron, then the hall with its round roof across it.
            const float apron = sd_box(p, {64, 70}, 52, 46);
            if (apron < 0) s.set(x, y, CONCRETE, 0.42f + 0.05f * tile_fbm(p.x, p.y, 16, 2, 909), 0.2f, 0.05f);
            const float hall = sd_box(p, {64, 56}, 44, 34);
            if (hall < 0) {
                // u runs from -1 to 1 across the hall, so the height follows a half circle: about
                // 32 along the ridge at x = 64, falling towards 2 at the side walls.
                const float u = (p.x - 64) / 44.f;
                const float roof = std::sqrt(std::max(0.f, 1 - u * u));
                const bool rib = std::fmod(p.y - 22 + 100, 10.f) < 1.5f;
                s.set(x, y, STEEL, rib ? 0.45f : 0.62f, 2.f + 30.f * roof, 0.6f);
            }
            const float door = sd_box(p, {64, 94}, 22, 5);
            // Drawn last so that the door replaces the roof and apron where it overlaps them.
            if (door < 0) s.set(x, y, STEEL, 0.25f, 1.5f, 0.2f);
        }
    }
    return render(s, 0.9f, true);
}

tool::image8 barracks() {
    surface s(T, T);
    for (int y = 0; y < T; ++y) {
        for (int x = 0; x < T; ++x) {
            const vec2 p{x + 0.5f, y + 0.5f};
            for (int b = 0; b < 2; ++b) {
                // The two blocks are centred at y = 36 and y = 90; b also picks the noise seed and
                // the colour.
                const float cy = 36.f + b * 54.f;
                const float d = sd_box(p, {64, cy}, 46, 17);
                if (d >= 0) continue;
                const float n = tile_fbm(p.x, p.y, 8, 2, 1000 + b);
                float shade = 0.55f + 0.05f * n;
                float height = 3.f * smooth(0, 2, -d);
                // Vents along the ridge.
                for (int v = 0; v < 4; ++v) {
                    if (sd_box(p, {34.f + v * 20, cy}, 3, 3) < 0) {
                        shade = 0.35f;
                        // Higher than the roof's 3, so the vents stand out in the relief as well
                        // as in shade.
                        height = 4.5f;
                    }
                }
                s.set(x, y, b ? OLIVE : CONCRETE, shade, height, 0.2f);
            }
        }
    }
    return render(s, 1.f, true);
}

tool::image8 fuel_tanks() {
    surface s(T, T);
    const vec2 tanks[3] = {{40, 42}, {88, 46}, {62, 90}};
    const float radii[3] = {22, 19, 24};
    for (int y = 0; y < T; ++y) {
        for (int x = 0; x < T; ++x) {
            const vec2 p{x + 0.5f, y + 0.5f};
            // Pipes first, tanks over them.
            const float pipe = std::min(sd_segment(p, tanks[0], tanks[1]), sd_segment(p, tanks[1], tanks[2])) - 2.f;
            if (pipe < 0) s.set(x, y, STEEL, 0.5f, 1.f, 0.5f);
            for (int k = 0; k < 3; ++k) {
                const float d = sd_circle(p, tanks[k], radii[k]);
                if (d >= 0) continue;
                const float r = std::hypot(p.x - tanks[k].x, p.y - tanks[k].y) / radii[k];
                const bool band = std::fabs(r - 0.7f) < 0.05f;
                // Here r is a fraction of the tank's radius, so every tank has the same dome, 18
                // high in the middle and 4 at the rim, with a dark band around 0.7 of the way out.
                s.set(x, y, k == 1 ? OLIVE : STEEL, band ? 0.4f : 0.72f, 4.f + 14.f * std::sqrt(std::max(0.f, 1 - r * r)), 0.8f);
            }
        }
    }
    return render(s, 1.f, true);
}

tool::image8 radar() {
    surface s(T, T);
    for (int y = 0; y < T; ++y) {
        for (int x = 0; x < T; ++x) {
            const vec2 p{x + 0.5f, y + 0.5f};
            const float pad = sd_circle(p, {64, 64}, 42);
            if (pad < 0) s.set(x, y, CONCRETE, 0.45f + 0.05f * tile_fbm(p.x, p.y, 16, 2, 1111), 1.f * smooth(0, 3, -pad), 0.05f);
            const float dish = sd_ellipse(p, {60, 58}, 30, 24);
            if (dish < 0) {
                const float r = std::hypot((p.x - 60) / 30, (p.y - 58) / 24);
                // A bowl: low in the middle, raised rim.
                s.set(x, y, GREY, 0.78f, 4.f + 10.f * r * r, 0.7f);
            }
            const float feed = sd_circle(p, {60, 58}, 4);
            if (feed < 0) s.set(x, y, STEEL, 0.5f, 16.f, 0.8f);
        }
    }
    s.put_index(60, 57, LAMP_RED);
    s.put_index(61, 57, LAMP_RED);
    return render(s, 1.f, true);
}

// Trees or boulders scattered inside the tile, clear of its edges.
tool::image8 scatter(bool trees, uint32_t seed) {
    surface s(T, T);
    for (int k = 0; k < (trees ? 14 : 9); ++k) {
        // Centres stay between 16 and 112. The largest tree has radius 12 and the loops add 2, so
        // they reach from 2 to 126 and stay within the surface; larger radii need a narrower
        // spread.
        const float cx = 16 + hash01(k, seed, 1) * 96, cy = 16 + hash01(k, seed, 2) * 96;
        const float r = trees ? 6 + hash01(k, seed, 3) * 6 : 4 + hash01(k, seed, 3) * 6;
        for (int y = static_cast<int>(cy - r - 2); y <= static_cast<int>(cy + r + 2); ++y) {
            for (int x = static_cast<int>(cx - r - 2); x <= static_cast<int>(cx + r + 2); ++x) {
                const vec2 p{x + 0.5f, y + 0.5f};
                // Each item has its own noise seed, which makes the outlines differ but repeat
                // from run to run. The loops' margin of 2 leaves room for outlines pushed
                // outwards.
                const float wobble = trees ? 1.5f * noise(p.x / 3.f, p.y / 3.f, 64, seed + k) : 0.8f * noise(p.x / 4.f, p.y / 4.f, 64, seed + k);
                const float d = sd_circle(p, {cx, cy}, r) + wobble;
                if (d >= 0) continue;
                const float h = r * std::sqrt(clamp01(-d / r));
                // Where crowns or boulders overlap, the higher point stays, whatever the drawing
                // order. A negative ramp marks a pixel not yet drawn, whose height must not count.
                if (s.ramp[s.at(x, y)] >= 0 && s.height[s.at(x, y)] > h) continue;
                s.set(x, y, trees ? GRASS : ROCK, trees ? 0.42f : 0.6f, h, trees ? 0.1f : 0.3f);
            }
        }
    }
    return render(s, trees ? 0.9f : 1.1f, true, 0.3f);
}

tool::image8 far_tile(int kind) {
    // 0 forest, 1 lakes, 2 a river running down the middle, 3 bare rock.
    return paint([kind](int ix, int iy) -> texel {
        const float x = ix + 0.5f, y = iy + 0.5f;
        texel t = far_ground(x, y);
        if (kind == 1) {
            const float edge = std::min(std::min(x, T - x), std::min(y, T - y));
            // Up to 0.5 is taken off near the edges, so the noise would need to pass 0.62 there to
            // make water. This keeps the lakes inside the tile.
            const float lake = tile_fbm(x, y, 32, 3, 1212) - 0.5f * (1 - smooth(6, 30, edge));
            if (lake > 0.12f) return {WATER, 0.35f + 0.2f * tile_fbm(x, y, 8, 2, 1213) + (lake < 0.16f ? 0.25f : 0.f)};
        }
        if (kind == 2) {
            // Both waves complete whole periods over the tile, so the river leaves at the x where
            // it entered and the tile repeats downwards. At y = 32 the middle is at 86 and the
            // half width is 8.
            const float mid = 64 + 22 * std::sin(2 * PI * y / T) + 6 * std::sin(4 * PI * y / T);
            const float half = 11 + 3 * std::sin(2 * PI * y / T * 3);
            const float d = std::fabs(x - mid);
            if (d < half) return {WATER, 0.4f + 0.15f * tile_fbm(x, y, 8, 2, 1214) + (d > half - 2 ? 0.2f : 0.f)};
            if (d < half + 3) return {EARTH, 0.3f};
        }
        if (kind == 3) {
            const float n = tile_fbm(x, y, 16, 3, 1215);
            const float edge = std::min(std::min(x, T - x), std::min(y, T - y));
            // The same fading towards the edges as for the lakes, so bare rock gives way to forest
            // before the border.
            if (n - 0.4f * (1 - smooth(4, 24, edge)) > 0.05f) return {ROCK, 0.22f + 0.25f * n};
        }
        return t;
    });
}

}  // namespace

std::vector<tile_art> make_tiles() {
    std::vector<tile_art> out;
    // Takes the image by value and moves it into the list. The rle and overlay flags come from the
    // pixels: a single transparent one sets both.
    const auto add = [&](const std::string& name, char key, int layer, const std::string& note,
                         tool::image8 im, int corners = 15) {
        tile_art t;
        t.name = name;
        t.file = name;
        // The cast matters because tolower is undefined for negative char values.
        for (char& c : t.file) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        t.key = key;
        t.layer = layer;
        t.corners = corners;
        t.note = note;
        bool holes = false;
        for (uint8_t o : im.opaque) holes |= !o;
        t.rle = holes;
        t.overlay = holes;
        t.image = std::move(im);
        out.push_back(std::move(t));
    };
    uint32_t variant = 0;
    const auto fresh_grass = [&]() {
        // Each call moves on to the next variant, so the order of calls is part of the artwork: a
        // new call in the middle changes the ground of all later near tiles.
        ground_variant = ++variant;
        return grass_tile();
    };
    const tool::image8 grass = fresh_grass();
    add("GRASS", '.', 0, "grass and earth", grass);
    tool::image8 trees = fresh_grass(), rocks = fresh_grass(), trees2 = fresh_grass();
    place(trees, scatter(true, 1), 4);
    place(trees2, scatter(true, 2), 4);
    place(rocks, scatter(false, 3), 3);
    add("TREES", ';', 0, "a copse", trees);
    add("TREES2", ',', 0, "another copse", trees2);
    add("ROCKS", ':', 0, "boulders", rocks);
    add("GRASS2", '\'', 0, "grass and earth, another look", fresh_grass());
    // The nine road tiles share one variant of ground.
    ground_variant = ++variant;
    add("ROAD_V", '|', 0, "road, bottom to top", road_tile(0));
    add("ROAD_H", '=', 0, "road, left to right", road_tile(1));
    add("ROAD_X", '+', 0, "crossroads", road_tile(2));
    add("ROAD_BR", 'w', 0, "road turning, bottom to right", road_tile(3));
    add("ROAD_BL", 'x', 0, "road turning, bottom to left", road_tile(4));
    add("ROAD_TR", 'y', 0, "road turning, top to right", road_tile(5));
    add("ROAD_TL", 'z', 0, "road turning, top to left", road_tile(6));
    add("ROAD_TB", 't', 0, "road junction: left, right and bottom", road_tile(7));
    add("ROAD_TT", 'u', 0, "road junction: left, right and top", road_tile(8));
    const struct {
        const char* name;
        char key;
        const char* note;
        tool::image8 (*make)();
        int shadow;
    } structures[] = {
        {"HELIPAD", 'H', "landing pad", helipad, 3},
        {"BSITE", 'B', "bunker site: bunkers are placed on these", bunker_site, 2},
        {"HANGAR", 'K', "hangar", hangar, 7},
        {"BARRACKS", 'Q', "barracks", barracks, 5},
        {"TANKS", 'G', "fuel tanks", fuel_tanks, 6},
        {"RADAR", 'R', "radar dish", radar, 6},
    };
    for (const auto& st : structures) {
        tool::image8 im = fresh_grass();
        // The shadow offset stands in for height: 7 pixels for the tall hangar, 2 for the flat
        // bunker site.
        place(im, st.make(), st.shadow);
        add(st.name, st.key, 0, st.note, im);
    }
    const char* hex = "0123456789abcde";
    // The key is the corner mask as a hex digit: 5 is 1 + 4, ground on the left side. Mask 15 is
    // left out because it would be ground at every corner, which the grass tiles already provide.
    for (int c = 0; c < 15; ++c) {
        char name[9];
        std::snprintf(name, sizeof name, "HOLE%02d", c);
        std::string note = "ground with holes; ground at:";
        if (c & 1) note += " top left";
        if (c & 2) note += " top right";
        if (c & 4) note += " bottom left";
        if (c & 8) note += " bottom right";
        if (c == 0) note = "open: all of layer 1 shows";
        ground_variant = ++variant;
        add(name, hex[c], 0, note, hole_tile(c), c);
    }
    add("FAR", 'F', 1, "far forest", far_tile(0));
    add("FARLAKE", 'L', 1, "far lakes", far_tile(1));
    add("FARRIVER", 'W', 1, "far river, bottom to top", far_tile(2));
    add("FARROCK", 'S', 1, "far rocks", far_tile(3));
    return out;
}

}  // namespace art
