// SPDX-License-Identifier: GPL-2.0-or-later
// tav-demo-gen: plays the game on the simulated platform, in the current
// folder (which must hold nur.rhf), steering the ship with the mouse, and
// writes what the game took, with the clock's checkpoints, as a
// tav-headless input script: a recording (platform/common/recorder.h).
//
//   tav-demo-gen OUT.txt [PASSES]
//
// The player keeps the gun firing, lines the ship up under the enemy that
// will come down first (or flies to meet a bonus rising up the picture),
// and flies, at most 16 pixels a frame, only where no
// enemy's straight flight will meet it on the way or for half a second after
// it gets there: each frame it looks at every enemy in the pool. The game is
// deterministic, so the script plays the same game again. Exits non-zero
// when the ship was hit, the run ended with a message box, layer 0 did not
// wrap, or no bonus raised the gun.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/state.h"
#include "platform/common/recorder.h"
#include "game/objects.h"
#include "platform/sim/sim.h"
#include "res/scroll.h"

namespace {

constexpr int32_t SHIP = 48;
// Where the mouse can go: a real one stays inside the 640 x 480 client
// area; the ship's right edge stays on the picture.
constexpr int32_t X_MAX = 640 - SHIP;
constexpr int32_t Y_MIN = 150;
constexpr int32_t Y_MAX = 476;
constexpr int32_t HOME_X = 296;
constexpr int32_t HOME_Y = 440;
constexpr int32_t STEP = 16;     // the most the mouse moves in a frame, per axis
constexpr int32_t MARGIN = 10;   // kept around the ship: the game sees it late
constexpr double HORIZON = 30;   // frames a resting place must stay clear

struct enemy {
    double x, y, w, h, vx, vy;
};

// The frames h >= 0 at which lo < a + b h < hi, as [from, to); empty when
// from >= to.
void span(double a, double b, double lo, double hi, double* from, double* to) {
    if (b == 0) {
        const bool in = lo < a && a < hi;
        *from = in ? 0 : 1e9;
        *to = in ? 1e9 : 0;
        return;
    }
    double t0 = (lo - a) / b, t1 = (hi - a) / b;
    if (t0 > t1) std::swap(t0, t1);
    *from = std::max(t0, 0.0);
    *to = t1;
}

// The first frame from `from` on at which an enemy meets the ship standing
// at (x, y), or HORIZON when none does before it.
double first_contact(const std::vector<enemy>& enemies, int32_t x, int32_t y,
                     double from = 0) {
    double first = HORIZON;
    for (const enemy& e : enemies) {
        double x0, x1, y0, y1;
        span(e.x, e.vx, x - MARGIN - e.w, x + SHIP + MARGIN, &x0, &x1);
        span(e.y, e.vy, y - MARGIN - e.h, y + SHIP + MARGIN, &y0, &y1);
        const double start = std::max({x0, y0, from}), end = std::min(x1, y1);
        if (start < end) first = std::min(first, start);
    }
    return first;
}

// Whether an enemy meets the ship at (x, y) during frames [from, to].
bool meets(const std::vector<enemy>& enemies, int32_t x, int32_t y, double from,
           double to) {
    for (const enemy& e : enemies) {
        double x0, x1, y0, y1;
        span(e.x, e.vx, x - MARGIN - e.w, x + SHIP + MARGIN, &x0, &x1);
        span(e.y, e.vy, y - MARGIN - e.h, y + SHIP + MARGIN, &y0, &y1);
        if (std::max({x0, y0, from}) <= std::min({x1, y1, to})) return true;
    }
    return false;
}

// The column the ship's gun should stand in: under the enemy that reaches
// the ship's row first, led by where it will be when a shot gets there.
bool aim(const std::vector<enemy>& enemies, int32_t ship_y, double* gun_x) {
    double best = 1e9;
    bool found = false;
    for (const enemy& e : enemies) {
        if (e.y + e.h < -40 || e.y > ship_y - 60) continue;  // not yet, or too late
        const double t = (ship_y - e.y - e.h) / (12.0 + e.vy);
        const double cx = e.x + e.w / 2 + e.vx * t;
        if (cx < 12 || cx > 640 - 12) continue;
        const double arrival = (ship_y - e.y - e.h) / std::max(e.vy, 1.0);
        if (arrival < best) {
            best = arrival;
            *gun_x = cx;
            found = true;
        }
    }
    return found;
}

struct player {
    int32_t x = HOME_X, y = HOME_Y;
    std::vector<std::string> lines;

    void frame(uint32_t next_pass) {
        std::vector<enemy> enemies;
        for (uint32_t i = 0; i < object_count; ++i) {
            const game_object& o = object_pool[i];
            if (o.type != TYPE_DART && o.type != TYPE_SAUCER) continue;
            if (o.hit_class == 0 || o.hit_class == HIT_REMOVE || o.hp <= 0) continue;
            enemies.push_back({double(o.x), double(o.y), double(o.w), double(o.h),
                               double(o.vx), double(o.vy)});
        }
        // A bonus on the picture draws the ship under it, as it rises.
        bool bonus = false;
        double bonus_x = 0, bonus_y = 0;
        for (uint32_t i = 0; i < object_count; ++i) {
            const game_object& o = object_pool[i];
            if (o.type != TYPE_BONUS || o.hit_class == 0 || o.hit_class == HIT_REMOVE) continue;
            if (o.y > 600 || o.y + o.h < Y_MIN) continue;
            bonus = true;
            bonus_x = o.x + o.w / 2.0 - SHIP / 2.0;
            bonus_y = std::clamp(o.y + o.h / 2.0 - SHIP / 2.0, double(Y_MIN), double(Y_MAX));
            break;
        }
        // The goal: a spot that stays clear, as near the gun column and the
        // home row as can be (or the bonus), which a straight flight at full
        // speed reaches without meeting an enemy on the way.
        double gun_x = HOME_X + SHIP / 2;
        const bool aiming = aim(enemies, y, &gun_x);
        struct spot {
            double score;
            int32_t x, y;
        };
        std::vector<spot> spots;
        for (int32_t cy = Y_MIN; cy <= Y_MAX; cy += 6) {
            for (int32_t cx = 0; cx <= X_MAX; cx += 4) {
                const int32_t frames = (std::max(std::abs(cx - x), std::abs(cy - y)) + STEP - 1) / STEP;
                const double clear = first_contact(enemies, cx, cy, frames);
                double score = clear >= HORIZON ? 0 : -1e6 + clear * 1e4;
                if (bonus) {
                    score -= (std::abs(cx - bonus_x) + std::abs(cy - bonus_y)) * 8.0;
                } else {
                    score -= std::abs(cx + SHIP / 2 - gun_x) * (aiming ? 4.0 : 1.0);
                    score -= std::abs(cy - HOME_Y) * 1.5;
                }
                score -= (std::abs(cx - x) + std::abs(cy - y)) * 0.5;
                spots.push_back({score, cx, cy});
            }
        }
        std::sort(spots.begin(), spots.end(),
                  [](const spot& a, const spot& b) { return a.score > b.score; });
        int32_t nx = x, ny = y;
        for (const spot& s : spots) {
            const int32_t frames = std::max(1, (std::max(std::abs(s.x - x), std::abs(s.y - y)) + STEP - 1) / STEP);
            bool clear = true;
            int32_t px = x, py = y;
            for (int32_t k = 1; k <= frames && clear; ++k) {
                px = x + (s.x - x) * k / frames;
                py = y + (s.y - y) * k / frames;
                clear = !meets(enemies, px, py, k - 1, k + 4);
            }
            if (!clear) continue;
            nx = x + (s.x - x) / frames;
            ny = y + (s.y - y) / frames;
            break;
        }
        if (nx == x && ny == y) return;
        x = nx;
        y = ny;
        sim_post_at(next_pass, sim_mouse_move(uint32_t(x), uint32_t(y)));
        lines.push_back(std::to_string(next_pass) + " move " + std::to_string(x) + " " +
                        std::to_string(y));
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: tav-demo-gen OUT.txt [PASSES]\n");
        return 2;
    }
    const uint32_t passes = argc == 3 ? uint32_t(std::strtoul(argv[2], nullptr, 10)) : 8400;
    sim_reset();
    sim_echo_boxes(true);
    sim_set_frame_limit(passes);

    player p;
    p.lines.push_back("2 move " + std::to_string(p.x) + " " + std::to_string(p.y));
    p.lines.push_back("3 down");
    sim_post_at(2, sim_mouse_move(uint32_t(p.x), uint32_t(p.y)));
    sim_post_at(3, sim_message(WM_LBUTTONDOWN, 1));
    uint32_t wraps = 0;
    uint16_t last_row = 0;
    int16_t hp = object_templates[SPAWN_SHIP].hp;
    uint32_t hits = 0;
    uint32_t kills = 0;  // explosions of enemies, as they start
    sim_on_frame([&](uint32_t) {
        if (sim_passes() >= 3) p.frame(sim_passes() + 1);
        for (uint32_t i = 0; i < object_count; ++i) {
            const game_object& o = object_pool[i];
            kills += o.type == TYPE_NONE && o.draw_mode == DRAW_ANIMATED && o.countdown == 15 &&
                     ((o.vx == 0 && o.vy == 3) || (o.vx == 2 && o.vy == 4));
        }
        if (scroll_layers[0].row < last_row) ++wraps;
        last_row = scroll_layers[0].row;
        if (object_count && object_pool[0].type == TYPE_SHIP && object_pool[0].hp != hp) {
            hp = object_pool[0].hp;
            ++hits;
            std::printf("pass %u: ship hit at %d %d, hp %d\n", sim_passes(), object_pool[0].x,
                        object_pool[0].y, hp);
        }
    });
    const char about[] =
        "# Input for tav-headless in the built content folder, written by\n"
        "# tav-demo-gen (cmake --build <build> --target demo-regen): the ship\n"
        "# keeps the gun firing, lines up under the enemy that comes down\n"
        "# first, flies to meet each bonus and keeps clear of every enemy's\n"
        "# flight, for a whole cycle of the level (8000 frames) and a little\n"
        "# more. Used by the content tests and for docs/screenshot.png (see\n"
        "# the README). Every 60th pass has the game's checkpoint: a replay\n"
        "# that plays otherwise stops there, so a change of the game's\n"
        "# behaviour writes this file again in the same commit.\n";
    if (!recorder_open(argv[1], about)) {
        std::fprintf(stderr, "tav-demo-gen: cannot write %s\n", argv[1]);
        return 2;
    }
    const int32_t code = sim_run();
    if (!recorder_flush()) return 2;
    std::printf("passes %u, deaths %u, wraps %u, enemies shot %u, ship hp %d, gun %u, lines %zu\n",
                sim_passes(), unsigned(player_deaths), wraps, kills,
                object_count ? object_pool[0].hp : 0, unsigned(gun_level), p.lines.size());
    return code != 0 || hits != 0 || wraps == 0 || gun_level == 0 || !sim_boxes().empty() ? 1 : 0;
}
