// SPDX-License-Identifier: GPL-2.0-or-later
// The picture write as bench/cpu_xvfb measures it in the running game.
//
// TAV_PICTURE_WRITE names what the scaled write writes, or several ways,
// comma between, that the frames take in turn, each way a run of
// WAY_RUN consecutive frames (ways taken in turn meet the same moments of
// the game and of the machine). A run prepares its way once, at its first
// frame, and each of its frames is written whole, so that all ways meet
// the same area; only the later frames of a run are timed, the first
// WAY_WARM left out, so that a level's tables (AVX2's 512 KiB of colour
// pairs) are in the cache as they are in a game that writes at one level,
// and the ratio measures the level, not the cache:
// - a level, "portable", "avx2" or "avx512" (never one above what the
//   processor runs; an unknown name is the best level);
// - "store-limit": a constant colour of varied bytes (some processors
//   write lines of zeros for less) over the same area in the widest
//   streaming stores the processor has, the most any picture write can
//   hope for; "store-limit-avx2" and "store-limit-portable" the same in
//   that level's stores (32 and 16 bytes on x86), the limit of a processor
//   that has no wider ones;
// - "none": nothing at all.
// With TAV_PICTURE_TIME=FILE the thread's CPU time spent in the write is
// added up for each way (in turns, over the frames of its runs after the
// first WAY_WARM), from the 126th frame on (the first 2 s, the window
// settling, are left out), and at the end of the process one line for each
// goes to FILE: what was written (the level the write took, or the store
// limit as named above, or "none"), the frames timed, their nanoseconds,
// and the median frame's (which a moment of another program's memory
// traffic does not move).

#include "platform/sdl/write_bench.h"

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sdl/sdl_backend.h"

namespace {

constexpr uint32_t LIMIT_COLOUR = 0x80A0C0E0u;
constexpr int64_t UNTIMED_FRAMES = 125;
constexpr size_t KEPT_FRAMES = 1 << 16;
// Taking ways in turn: each for WAY_RUN consecutive frames, the first
// WAY_WARM of them (the tables still cold, the caches full of the way
// before) not timed.
constexpr int64_t WAY_RUN = 16;
constexpr int64_t WAY_WARM = 4;

enum class write_kind { picture, store_limit, none };

struct write_way {
    write_kind kind = write_kind::picture;
    cpu_level level = cpu_best();  // the picture's highest level, or the limit's stores
    std::string written;           // what was written, for the report
    int64_t frames = 0, ns = 0;
    std::vector<int64_t> each;  // the first frames timed, for the median
};

std::vector<write_way> ways;
size_t way_now;  // the way this frame takes
int64_t frames_shown;
const char* time_file;
// The palette and the area, for preparing again.
uint32_t palette[256];
int32_t area_w, area_h;

write_way way_named(const std::string& name) {
    write_way w;
    const std::string limit = "store-limit";
    if (name == "none") {
        w.kind = write_kind::none;
        w.written = name;
    } else if (name.compare(0, limit.size(), limit) == 0) {
        w.kind = write_kind::store_limit;
        if (name.size() > limit.size() + 1 && name[limit.size()] == '-') {
            const cpu_level l = cpu_level_named(name.c_str() + limit.size() + 1);
            if (l != CPU_LEVELS) w.level = std::min(l, cpu_best());
        }
        w.written = w.level == cpu_best() ? limit : limit + "-" + cpu_level_name(w.level);
    } else {
        const cpu_level l = cpu_level_named(name.c_str());
        if (l != CPU_LEVELS) w.level = l;
    }
    return w;
}

int64_t thread_ns() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void prepare_way() {
    const write_way& w = ways[way_now];
    if (w.kind == write_kind::picture) scale_prepare(palette, area_w, area_h, w.level);
}

scale_span write_way_now(uint8_t* dst, int32_t pitch, const uint8_t* screen) {
    write_way& w = ways[way_now];
    switch (w.kind) {
    case write_kind::none: break;  // as the picture would be: only the write is left out
    case write_kind::store_limit:
        scale_fill(dst, pitch, area_w, area_h, LIMIT_COLOUR, w.level);
        break;
    case write_kind::picture: {
        const scale_span span = scale_picture(dst, pitch, screen);
        w.written = cpu_level_name(scale_level());
        return span;
    }
    }
    return scale_span{0, area_w};
}

}  // namespace

bool sdl_bench_start() {
    time_file = std::getenv("TAV_PICTURE_TIME");
    const char* asked = std::getenv("TAV_PICTURE_WRITE");
    ways.clear();
    const std::string list = asked ? asked : "";
    for (size_t start = 0;;) {
        const size_t comma = list.find(',', start);
        const size_t length = comma == std::string::npos ? comma : comma - start;
        ways.push_back(way_named(list.substr(start, length)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return asked || time_file;
}

void sdl_bench_prepare(const uint32_t* surface_palette, int32_t out_w, int32_t out_h) {
    std::memcpy(palette, surface_palette, sizeof palette);
    area_w = out_w;
    area_h = out_h;
    prepare_way();
}

scale_span sdl_bench_write(uint8_t* dst, int32_t dst_pitch, const uint8_t* screen) {
    ++frames_shown;
    bool warming = false;
    if (ways.size() > 1) {
        const int64_t in_run = frames_shown % WAY_RUN;
        warming = in_run < WAY_WARM;
        const size_t way = static_cast<size_t>(frames_shown / WAY_RUN) % ways.size();
        if (way != way_now || in_run == 0) {
            way_now = way;
            prepare_way();
        } else if (ways[way_now].kind == write_kind::picture) {
            scale_write_whole_next();
        }
    }
    if (!time_file || frames_shown <= UNTIMED_FRAMES || warming) {
        return write_way_now(dst, dst_pitch, screen);
    }
    const int64_t start = thread_ns();
    const scale_span span = write_way_now(dst, dst_pitch, screen);
    const int64_t spent = thread_ns() - start;
    write_way& w = ways[way_now];
    ++w.frames;
    w.ns += spent;
    if (w.each.size() < KEPT_FRAMES) w.each.push_back(spent);
    return span;
}

void sdl_picture_report() {
    if (!time_file) return;
    FILE* f = std::fopen(time_file, "w");
    if (!f) return;
    for (write_way& w : ways) {
        if (w.each.empty()) continue;
        const auto middle = w.each.begin() + static_cast<std::ptrdiff_t>(w.each.size() / 2);
        std::nth_element(w.each.begin(), middle, w.each.end());
        std::fprintf(f, "%s %lld %lld %lld\n", w.written.c_str(), static_cast<long long>(w.frames),
                     static_cast<long long>(w.ns), static_cast<long long>(*middle));
    }
    std::fclose(f);
}
