// SPDX-License-Identifier: GPL-2.0-or-later
#include "content/gen/sprites.h"

#include <algorithm>

#include "content/gen/art.h"

namespace art {

namespace {

// A rounded top: 1 at the middle of a shape, falling to 0 at its edge.
float dome(float inside, float radius) {
    // Callers pass the depth behind the edge, a negated signed distance. Depths beyond the radius
    // clamp to 1, which gives a wide shape a rounded border and a level top. The radius must not
    // be zero.
    const float t = clamp01(inside / radius);
    // A quarter circle, steep at the edge and level at the top: halfway in, t = 0.5 gives sqrt(1 -
    // 0.25), about 0.87.
    return std::sqrt(1 - (1 - t) * (1 - t));
}

// Lifts every shade for the hit flash: the same picture, bleached.
tool::image8 bleach(const tool::image8& im) {
    tool::image8 out = im;
    for (size_t i = 0; i < out.index.size(); ++i) {
        // Index 0 is black and stays black, so the darkest parts keep their contrast in the flash.
        if (!out.opaque[i] || out.index[i] == 0) continue;
        const int level = out.index[i] & 15;
        // Dropping the ramp number moves the pixel to the grey ramp. Levels 0 to 15 are squeezed
        // into 8 to 15: level 0 gives 8, level 15 gives 7 + 7 + 1 = 15. Lamp colours go through
        // the same sum, so 242 has level 2 and becomes 9.
        out.index[i] = static_cast<uint8_t>(std::min(15, 7 + level / 2 + 1));
    }
    return out;
}

}  // namespace

tool::image8 make_ship() {
    surface s(48, 48);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            // Folding x about the centre line lets each shape be described once, for the right
            // half. Columns 23 and 24 both get p.x = 0.5, so the two halves match exactly.
            const vec2 p{std::fabs(x + 0.5f - 24.f), y + 0.5f};
            // Swept wings with a red band, then tail fins.
            const float wing = sd_poly({{{3, 17}, {21.5f, 30}, {21.5f, 36}, {3, 37}}}, p);
            if (wing < 0) {
                const bool band = p.x > 13 && p.x < 15.5f;
                const bool seam = std::fabs(p.x - 9.f) < 0.5f;
                s.set(x, y, band ? RED : STEEL, band ? 0.75f : (seam ? 0.35f : 0.6f),
                      0.35f * dome(-wing, 2.5f), 0.3f);
            }
            const float fin = sd_poly({{{3, 36}, {11, 44}, {11, 46.5f}, {3, 45}}}, p);
            if (fin < 0) s.set(x, y, STEEL, 0.5f, 0.3f * dome(-fin, 2.f), 0.3f);
            // Engine pods beside the body.
            const float pod = sd_segment(p, {7.5f, 26}, {7.5f, 42}) - 3.f;
            // Subtracting 3 from the distance to a segment makes a capsule of radius 3, with round
            // ends.
            if (pod < 0) s.set(x, y, STEEL, 0.72f, 0.8f * dome(-pod, 3.f), 0.7f);
            // The body, and the canopy on it.
            const float body = sd_ellipse(p, {0, 25.5f}, 5.5f, 22.f);
            if (body < 0) s.set(x, y, STEEL, 0.82f, 1.4f * dome(-body, 5.5f), 0.9f);
            const float canopy = sd_ellipse(p, {0, 16}, 2.6f, 6.f);
            // The canopy's height starts at 1.4, the highest the body reaches, so it bulges out of
            // the hull instead of cutting a dent into it.
            if (canopy < 0) s.set(x, y, CYAN, 0.8f, 1.4f + 0.5f * dome(-canopy, 2.6f), 1.2f);
        }
    }
    // Exhaust glow under the pods and the body.
    for (int side = -1; side <= 1; side += 2) {
        for (int dy = 0; dy < 4; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                // The extra -1 on the left makes the flames mirror each other: their centres are
                // columns 15 and 32, and 15 + 32 = 47, the last column.
                const int x = 24 + side * 8 - (side < 0 ? 1 : 0) + dx;
                const int y = 44 + dy;
                // Trims the last row to its middle pixel, so the flame ends in a point.
                if (std::abs(dx) + dy > 3) continue;
                s.set(x, y, FIRE, 1.0f - 0.2f * dy - 0.15f * std::abs(dx), 0.f);
                // Glow is added after lighting, so the flame stays bright whatever the light does.
                // It is written directly because set has no argument for it.
                s.glow[s.at(x, y)] = 0.5f;
            }
        }
    }
    s.put_index(3, 33, LAMP_RED);
    // Column 44 mirrors column 3. Lamps are fixed indices, which the lighting leaves alone.
    s.put_index(44, 33, LAMP_GREEN);
    return render(s, 2.6f, true);
}

tool::image8 make_shot() {
    tool::image8 im = tool::image_blank(3, 12);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 3; ++x) {
            const int i = y * 3 + x;
            const bool core = x == 1;
            // The side columns are missing from the first row and the last two, which tapers both
            // ends.
            if (y == 0 && !core) continue;
            if (y >= 10 && !core) continue;
            im.opaque[i] = 1;
            if (core) {
                // White tip for two rows, then full cyan, then a fading tail: rows 8 to 11 take
                // levels 12, 10, 8 and 6 of the cyan ramp.
                im.index[i] = static_cast<uint8_t>(y < 2 ? 15 : (y < 8 ? CYAN * 16 + 15 : CYAN * 16 + 12 - (y - 8) * 2));
            } else {
                im.index[i] = static_cast<uint8_t>(CYAN * 16 + (y < 6 ? 11 : 8));
            }
        }
    }
    return im;
}

tool::image8 make_dart(bool flash) {
    surface s(42, 76);
    for (int y = 0; y < 76; ++y) {
        for (int x = 0; x < 42; ++x) {
            const vec2 p{std::fabs(x + 0.5f - 21.f), y + 0.5f};
            // Broad wings swept back towards the top, as it flies down, with
            // a dark band and steel leading edges.
            const float wing = sd_poly({{{3, 44}, {20, 16}, {20, 5}, {16.5f, 5}, {3, 22}}}, p);
            if (wing < 0) {
                // The straight line from (3, 44) to (20, 16), the wing's lower side. It must
                // follow those two corners of the polygon if they move.
                const float lead = 44 - (p.x - 3) * (28.f / 17.f);  // the leading edge's row
                const bool edge = lead - p.y < 2.5f;
                const bool band = std::fabs(p.x - 12.5f) < 1.6f;
                s.set(x, y, edge ? STEEL : RED, edge ? 0.72f : (band ? 0.25f : 0.55f),
                      0.45f * dome(-wing, 2.5f), 0.3f);
            }
            const float canard = sd_poly({{{3, 56}, {10, 62}, {10, 64}, {3, 62}}}, p);
            if (canard < 0) s.set(x, y, RED, 0.5f, 0.3f * dome(-canard, 1.5f), 0.2f);
            const float pod = sd_segment(p, {6.5f, 3.5f}, {6.5f, 24}) - 2.6f;
            if (pod < 0) s.set(x, y, STEEL, 0.62f, 0.9f * dome(-pod, 2.6f), 0.7f);
            // The hull: slim, widest near the wings, a long nose down to 74.
            float half;
            // Half the hull's width by row. Zero draws nothing, since p.x is at least 0.5. From
            // row 5 to 34 it widens from 3.5 to about 5.2, then follows a quarter ellipse that
            // closes at 75.
            if (p.y < 5) half = 0;
            else if (p.y < 34) half = 3.5f + (p.y - 5) * 0.06f;
            else half = 5.3f * std::sqrt(clamp01(1 - std::pow((p.y - 34) / 41.f, 2.f)));
            if (p.x < half) {
                const float inside = half - p.x;
                // The depth here is measured sideways only. The floor of 1 on the radius keeps the
                // thin nose from rising to full height.
                s.set(x, y, RED, 0.82f, 1.3f * dome(inside, std::max(half, 1.f)), 0.8f);
            }
            const float canopy = sd_ellipse(p, {0, 50}, 2.2f, 6.f);
            if (canopy < 0) s.set(x, y, CYAN, 0.75f, 1.5f + 0.4f * dome(-canopy, 2.2f), 1.2f);
        }
    }
    // Exhaust at the top of the pods.
    for (int side = -1; side <= 1; side += 2) {
        // Gives columns 27 and 14, mirrored in a width of 42.
        const int cx = 21 + side * 6 - (side < 0 ? 1 : 0);
        for (int dx = -1; dx <= 1; ++dx) {
            s.set(cx + dx, 1, FIRE, 0.95f, 0);
            s.set(cx + dx, 2, FIRE, 0.8f, 0);
            s.glow[s.at(cx + dx, 1)] = 0.4f;
        }
        s.set(cx, 0, FIRE, 1.f, 0);
    }
    // Lamps on the wing tips and the nose.
    s.put_index(1, 8, LAMP_YELLOW);
    s.put_index(40, 8, LAMP_YELLOW);
    s.put_index(20, 71, LAMP_YELLOW);
    s.put_index(21, 71, LAMP_YELLOW);
    const tool::image8 im = render(s, 2.4f, true);
    // Bleaching comes after rendering because it works on finished palette indices.
    return flash ? bleach(im) : im;
}

tool::image8 make_saucer(bool flash) {
    surface s(59, 57);
    const vec2 c{29.5f, 28.5f};
    for (int y = 0; y < 57; ++y) {
        for (int x = 0; x < 59; ++x) {
            const vec2 p{x + 0.5f, y + 0.5f};
            const float disc = sd_ellipse(p, c, 27.5f, 26.5f);
            if (disc >= 0) continue;
            // Distance as a fraction of the ellipse, 0 at the centre and 1 at the rim, so the
            // rings below keep the disc's proportions. The value in disc is in pixels and serves
            // the rounded edge.
            const float r = std::hypot((p.x - c.x) / 27.5f, (p.y - c.y) / 26.5f);
            const float a = std::atan2(p.y - c.y, p.x - c.x);
            float shade = 0.7f, height = 0.7f * dome(-disc, 5.f);
            int ramp = PURPLE;
            if (r > 0.8f) shade = 0.5f;                        // the rim
            if (std::fabs(r - 0.62f) < 0.035f) shade = 0.25f;  // a groove
            // Armour plates between radial seams.
            const float seam = std::fabs(std::remainder(a, PI / 4));
            // The remainder is the signed angle to the nearest multiple of 45 degrees, so one test
            // finds all eight seams. At a = 0.80 it is about 0.015, inside the 0.05 limit.
            if (r > 0.42f && r < 0.8f && seam < 0.05f) shade = 0.3f;
            if (r > 0.42f && r < 0.6f) height += 0.15f;
            s.set(x, y, ramp, shade, height, 0.5f);
        }
    }
    // The glass dome.
    for (int y = 0; y < 57; ++y) {
        for (int x = 0; x < 59; ++x) {
            const vec2 p{x + 0.5f, y + 0.5f};
            const float d = sd_circle(p, c, 10.5f);
            // Painted in a second pass over the plates; height climbs from 1.0 at the glass edge
            // to 2.6 in the middle.
            if (d < 0) s.set(x, y, CYAN, 0.55f + 0.25f * dome(-d, 10.5f), 1.0f + 1.6f * dome(-d, 10.5f), 1.3f);
        }
    }
    // Lamps round the rim, yellow and red in turn.
    for (int k = 0; k < 12; ++k) {
        const float a = k * PI / 6 + PI / 12;
        // Taking off 0.5 turns a position into a pixel number. For k = 0 the lamp lands at column
        // 51, row 34, and covers two pixels each way from there.
        const int lx = static_cast<int>(std::lround(c.x + std::cos(a) * 23.f - 0.5f));
        const int ly = static_cast<int>(std::lround(c.y + std::sin(a) * 22.f - 0.5f));
        // The count of 12 is even, so the colours still alternate where the ring closes.
        const int lamp = k % 2 ? LAMP_RED : LAMP_YELLOW;
        s.put_index(lx, ly, lamp);
        s.put_index(lx + 1, ly, lamp);
        s.put_index(lx, ly + 1, lamp);
        s.put_index(lx + 1, ly + 1, lamp);
    }
    const tool::image8 im = render(s, 2.2f, true);
    return flash ? bleach(im) : im;
}

tool::image8 make_impact() {
    surface s(37, 37);
    for (int y = 0; y < 37; ++y) {
        for (int x = 0; x < 37; ++x) {
            const float dx = x - 18.f, dy = y - 18.f;
            const float r = std::hypot(dx, dy);
            const float a = std::atan2(dy, dx);
            float v = std::exp(-r * r / 18.f);
            for (int k = 0; k < 8; ++k) {
                // Odd rays are shorter and turned by 0.2 radians, which breaks the star's
                // regularity.
                const float ra = k * PI / 4 + (k % 2 ? 0.2f : 0.f);
                const float len = k % 2 ? 11.f : 17.f;
                const float along = std::cos(a - ra) * r;
                const float across = std::fabs(std::sin(a - ra) * r);
                // Only the side of the line that points outwards counts. Taking the maximum rather
                // than a sum keeps overlapping rays from piling up at the centre.
                if (along > 0) v = std::max(v, std::exp(-along / len * 2.2f) * std::exp(-across * across / 1.5f));
            }
            // This cutoff sets the visible length of the rays: about 14 pixels for the long ones
            // and 9 for the short ones.
            if (v < 0.16f) continue;
            s.set(x, y, FIRE, 0.35f + 0.75f * v, 0);
        }
    }
    return flat(s);
}

tool::image8 make_explosion(int f) {
    // One entry per frame in each table, so f must be 0 to 7.
    const float radius[8] = {9, 16, 22, 26, 28, 29.5f, 30.5f, 31};
    const float heat[8] = {1.0f, 1.0f, 0.95f, 0.85f, 0.68f, 0.5f, 0.34f, 0.2f};
    const float smoke[8] = {0, 0, 0.05f, 0.2f, 0.4f, 0.6f, 0.78f, 0.9f};
    const float density[8] = {1, 1, 1, 1, 0.97f, 0.88f, 0.66f, 0.4f};
    surface s(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const float dx = x + 0.5f - 32.f, dy = y + 0.5f - 32.f;
            // Turbulence that swells with the fireball.
            const float n1 = noise(dx / 9.f, dy / 9.f, 64, 7);
            // The frame number shifts this fine layer a little each time, while the coarse one
            // stays put, so the fireball keeps its lumps as it grows.
            const float n2 = noise(dx / 4.f + f * 0.3f, dy / 4.f, 64, 11);
            const float r = std::hypot(dx, dy) / radius[f] * (1 + 0.22f * n1 + 0.08f * n2);
            if (r >= 1) continue;
            // Holes open as it thins out.
            const float hole = 0.5f + 0.5f * noise(dx / 6.f, dy / 6.f, 64, 23 + f);
            // With density 1 the right side is 0 and nothing is cut. In the last frame it is 0.75:
            // the centre survives where hole is at least 0.3, the edge only near 0.75, so the
            // cloud frays from outside.
            if (hole + (1 - r) * 0.45f < (1 - density[f]) * 1.25f) continue;
            const float core = std::pow(1 - r, 0.6f);
            const float fire = heat[f] * core * (0.8f + 0.25f * n2);
            // Smoke takes over where the fire is weak. In frame 0 the limit is 0, so there is only
            // fire; in frame 7 it is about 0.5 while fire reaches at most 0.21, so there is only
            // smoke.
            if (fire < smoke[f] * 0.55f) {
                s.set(x, y, SMOKE, 0.25f + 0.35f * (0.5f + 0.5f * n1) + 0.2f * (1 - r), 0);
            } else {
                s.set(x, y, FIRE, 0.15f + 1.0f * fire, 0);
            }
        }
    }
    return flat(s);
}

tool::image8 make_bonus() {
    surface s(24, 24);
    // A "P" for power on a gold sphere.
    static const char* letter[7] = {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."};
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            const vec2 p{x + 0.5f, y + 0.5f};
            const float d = sd_circle(p, {12, 12}, 10.5f);
            if (d < 0) s.set(x, y, GOLD, 0.8f, 3.f * dome(-d, 10.5f), 1.1f);
        }
    }
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 5; ++x) {
            if (letter[y][x] != '#') continue;
            // Each mark paints two neighbouring columns, which thickens the strokes and makes the
            // letter 6 pixels wide and 7 high.
            s.put_index(10 + x, 8 + y, RED * 16 + 5);
            s.put_index(11 + x, 8 + y, RED * 16 + 5);
        }
    }
    return render(s, 1.6f, true, 0.45f);
}

tool::image8 make_logo() {
    const int W = 309, H = 197;
    surface s(W, H);
    // The letters on a 160-unit-high grid, slanted forward.
    const std::vector<std::vector<vec2>> t = {{{0, 0}, {96, 0}, {96, 32}, {64, 32}, {64, 160}, {32, 160}, {32, 32}, {0, 32}}};
    // The second contour is the hole in the letter, cut out by the even-odd rule.
    const std::vector<std::vector<vec2>> a = {
        {{36, 0}, {70, 0}, {106, 160}, {72, 160}, {66, 130}, {40, 130}, {34, 160}, {0, 160}},
        {{42, 102}, {64, 102}, {53, 44}}};
    const std::vector<std::vector<vec2>> v = {{{0, 0}, {34, 0}, {52, 112}, {70, 0}, {104, 0}, {70, 160}, {34, 160}}};
    const struct {
        const std::vector<std::vector<vec2>>* shape;
        float left;
    } letters[] = {{&t, 3}, {&a, 97}, {&v, 195}};
    const float top = 8, slant = 0.12f, narrow = 0.88f;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const float py = y + 0.5f - top;
            float d = 1e9f;
            for (const auto& l : letters) {
                // Maps the picture's pixel back into the letter's own grid. At the foot, py = 160,
                // the slant adds nothing; at the top it subtracts 19.2, so the letter appears that
                // far to the right there. Dividing by 0.88 narrows it: 96 units become about 84
                // pixels.
                const vec2 p{(x + 0.5f - l.left + (py - 160) * slant) / narrow, py};
                // The smallest distance joins the three letters into one shape, so outlines merge
                // where letters come close.
                d = std::min(d, sd_poly(*l.shape, p));
            }
            if (d < -1.f) {
                // Gold at the top, glowing orange at the foot, bevelled; the
                // two ramps meet in a dithered band.
                const float g = clamp01(py / 160.f);
                const float b = hash01(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 3);
                // The switch from gold to fire happens at a per-pixel threshold between 0.5 and
                // 0.7 of the height, which scatters the two ramps over that band.
                const bool fire = g > 0.5f + 0.2f * b;
                const float bevel = dome(-d - 1.f, 7.f);
                s.set(x, y, fire ? FIRE : GOLD, fire ? 0.86f - 0.3f * (g - 0.5f) : 0.95f - 0.3f * g,
                      4.5f * bevel, 0.9f);
            } else if (d < 2.5f) {
                s.set(x, y, GREY, 0.f, 0);  // a heavy dark outline
            } else if (d < 6.f && x > 2 && y > 2) {
                // A drop shadow down and to the right.
                float ds = 1e9f;
                for (const auto& l : letters) {
                    // Tests the letters as seen from 5 pixels further left and up, which moves
                    // their shadow right and down. The slant must use the shifted row too, or the
                    // shadow would lean out of line.
                    const vec2 p{(x - 5.f + 0.5f - l.left + (py - 5 - 160) * slant) / narrow, py - 5};
                    ds = std::min(ds, sd_poly(*l.shape, p));
                }
                if (ds < 0) s.set(x, y, GREY, 0.f, 0);
            }
        }
    }
    // A steel bar under the letters, with a red stripe.
    for (int y = 176; y < 193; ++y) {
        for (int x = 10; x < 300; ++x) {
            const vec2 p{x + 0.5f, y + 0.5f};
            // The box covers x from 11 to 299 and y from 176.5 to 192.5; the loops only need to
            // enclose it.
            const float d = sd_box(p, {155, 184.5f}, 144, 8);
            if (d > 0) continue;
            const bool stripe = std::fabs(p.y - 184.5f) < 2.f;
            const bool outline = d > -1.5f;
            if (outline) {
                s.set(x, y, GREY, 0, 0);
                continue;
            }
            s.set(x, y, stripe ? RED : STEEL, stripe ? 0.8f : 0.75f, 1.5f * dome(-d - 1.5f, 4.f), 0.9f);
        }
    }
    return render(s, 1.0f, true, 0.42f);
}

tool::image8 make_bunker() {
    surface s(128, 96);
    const vec2 c{64, 48};
    const std::vector<std::vector<vec2>> octagon = {
        {{18, 2}, {110, 2}, {126, 18}, {126, 78}, {110, 94}, {18, 94}, {2, 78}, {2, 18}}};
    for (int y = 0; y < 96; ++y) {
        for (int x = 0; x < 128; ++x) {
            const vec2 p{x + 0.5f, y + 0.5f};
            const float d = sd_poly(octagon, p);
            if (d >= 0) continue;
            const float in = -d;
            // A sloped concrete rim, then the flat deck.
            float shade = 0.62f + 0.08f * tile_fbm(p.x, p.y, 16, 3, 5);
            const bool stripe_band = in > 6 && in < 11;
            if (stripe_band) {
                // Columns plus rows are constant along a diagonal, giving slanted stripes: a sum
                // of 30 gives 5, black, and 36 gives 6, yellow.
                const bool yellow = static_cast<int>(std::floor((p.x + p.y) / 6.f)) % 2 == 0;
                // The fixed colour carries no height, so this call supplies the one that
                // neighbouring pixels are lit against.
                s.set(x, y, CONCRETE, 0.5f, 1.2f, 0.1f);
                s.put_index(x, y, yellow ? STRIPE_YELLOW : STRIPE_BLACK);
                continue;
            }
            if (std::fabs(in - 12.f) < 0.6f) shade = 0.3f;
            // The rim climbs over its first 6 pixels to a deck at height 4; 3 pixels in, it is at
            // 2.
            s.set(x, y, CONCRETE, shade, 4.f * smooth(0, 6, in), 0.1f);
        }
    }
    // The armoured dome and its gun, pointing down at the player.
    for (int y = 0; y < 96; ++y) {
        for (int x = 0; x < 128; ++x) {
            const vec2 p{x + 0.5f, y + 0.5f};
            const float ring = sd_circle(p, {c.x, 44}, 33.f);
            if (ring < 0 && ring > -4) s.set(x, y, STEEL, 0.35f, 1.3f, 0.2f);
            const float d = sd_ellipse(p, {c.x, 44}, 29.f, 27.f);
            if (d < 0) {
                const float r = std::hypot((p.x - c.x) / 29.f, (p.y - 44) / 27.f);
                const bool groove = std::fabs(r - 0.72f) < 0.04f;
                // Half an ellipsoid 24 high on a base of 1.3. The clamp is needed because the
                // ellipse distance is approximate, so r may slightly pass 1 at the edge.
                s.set(x, y, OLIVE, groove ? 0.4f : 0.75f, 1.3f + 24.f * std::sqrt(clamp01(1 - r * r)), 0.5f);
            }
            const float barrel = sd_box(p, {c.x, 76}, 3.5f, 12.f);
            // The box starts at row 64 but is cut at 68, where the dome has dropped to about 11.4,
            // so the barrel at 12 or more emerges above it.
            if (barrel < 0 && p.y > 68) s.set(x, y, STEEL, 0.75f, 12.f + 3.f * dome(-barrel, 3.5f), 0.9f);
            const float muzzle = sd_box(p, {c.x, 87}, 4.5f, 2.f);
            if (muzzle < 0) s.set(x, y, STEEL, 0.45f, 13.f, 0.6f);
            const float hatch = sd_circle(p, {c.x - 9, 35}, 6.f);
            if (hatch < 0) s.set(x, y, OLIVE, 0.55f, 24.f + 2.f * dome(-hatch, 6.f), 0.5f);
        }
    }
    // Bolts on the deck corners and a warning lamp.
    const int bolts[4][2] = {{20, 16}, {107, 16}, {20, 79}, {107, 79}};
    for (const auto& b : bolts) {
        // Three pixels, bright at the upper left and darker to the right and below, suggest a
        // round bolt under the light from the upper left.
        s.set(b[0], b[1], STEEL, 0.9f, 2.f, 1.f);
        s.set(b[0] + 1, b[1], STEEL, 0.6f, 2.f, 1.f);
        s.set(b[0], b[1] + 1, STEEL, 0.4f, 1.5f, 1.f);
    }
    s.put_index(78, 30, LAMP_RED);
    s.put_index(79, 30, LAMP_RED);
    s.put_index(78, 31, LAMP_RED);
    s.put_index(79, 31, LAMP_RED);
    return render(s, 0.9f, true, 0.4f);
}

}  // namespace art
