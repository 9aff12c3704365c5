// SPDX-License-Identifier: GPL-2.0-or-later
// Cuts the fuzz targets' seeds from the built archive:
//   fuzz_seeds nur.rhf OUT [output.vrk DEMO-SCRIPT]
// writes OUT/TARGET/... for every target: the archive whole for the start-up,
// and with the module and the demo script also the archive with them as
// its "output.vrk" and "input.txt" entries (see fuzz_startup.cpp): the
// demo's first minute, which shoots bunkers and saucers, and a ship that
// waits in the first dart's way,
// its palette, level and font entries, its images behind the image
// target's drawing parameters, for the archive target the real directory
// with every entry cut short, so that each input stays small, and a few
// songs for the module target.

#include <cstdio>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/app.h"
#include "core/state.h"
#include "game/objects.h"
#include "platform/sim/sim.h"
#include "tests/support/bytes.h"
#include "tests/support/vrk_builder.h"

namespace {

namespace fs = std::filesystem;

uint32_t u32_at(const bytes& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

void write(const fs::path& path, const bytes& data) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

}  // namespace

// Small songs for the module target: every effect on a few channels, a
// looping and a one-shot instrument, tempo and speed set.
void write_songs(const fs::path& dir) {
    vrk_song song;
    song.instruments = {vrk_instrument{square_sample(600, 20), 100, 500},
                        vrk_instrument{square_sample(300, 7), 0, 0, 22050, 40}};
    std::vector<bytes> rows;
    for (uint8_t effect = 0; effect < 16; ++effect) {
        rows.push_back(full_entry(effect % 4, 0x40 + effect % 12, 1 + effect % 2, 48, effect, 0x23) +
                       note_entry(4 + effect % 3, 0x50 + effect % 12, 2));
        rows.push_back(effect_entry(effect % 4, effect, 0x0F) + volume_entry(8, 20));
    }
    song.patterns = {pattern_rows(rows), pattern_rows({note_entry(0, 0x30, 1), {},
                                                       note_effect_entry(0, 254, 4, 0xF0)})};
    song.order = {0, 1, 0};
    song.speed = 3;
    song.tempo = 150;
    write(dir / "effects.vrk", build_module(song));
    write(dir / "default.vrk", build_module(vrk_song{{pattern_rows({note_entry(0, 0x40, 1)})}}));
    write(dir / "silent.vrk", silent_module());
}

bytes read_all(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bytes text_bytes(const std::string& s) { return bytes(s.begin(), s.end()); }

// The demo script's events up to pass `last`.
std::string script_head(const bytes& script, uint32_t last) {
    std::string out;
    size_t at = 0;
    const std::string text(script.begin(), script.end());
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.empty() || line[0] == '#') continue;
        if (std::strtoul(line.c_str(), nullptr, 10) > last) break;
        out += line + "\n";
    }
    return out;
}

// A player who rams every enemy without firing, until the ship is destroyed
// or `passes` have gone: each frame the mouse flies, at most 16 pixels,
// toward the middle of the nearest dart or saucer on the picture. The game
// is deterministic, so the script replays the same run in the target.
std::string rammer(const bytes& archive, const bytes& module, uint32_t passes) {
    sim_reset();
    sim_keep_records(false);
    sim_add_file("nur.rhf", archive);
    sim_add_file("output.vrk", module);
    sim_set_frame_limit(passes);
    int32_t x = 296, y = 440;
    std::string lines = "2 move 296 440\n";
    sim_post_at(2, sim_mouse_move(296, 440));
    sim_on_frame([&](uint32_t) {
        if (player_deaths || sim_passes() < 3) return;
        const game_object* target = nullptr;
        int64_t best = INT64_MAX;
        for (uint32_t i = 0; i < object_count; ++i) {
            const game_object& o = object_pool[i];
            if ((o.type != TYPE_DART && o.type != TYPE_SAUCER) || o.hit_class == 0) continue;
            if (o.y + o.h < 0 || o.y > 600) continue;
            const int64_t dx = o.x - x, dy = o.y - y;
            if (dx * dx + dy * dy < best) {
                best = dx * dx + dy * dy;
                target = &o;
            }
        }
        if (!target) return;
        const int32_t tx = std::clamp(target->x + target->w / 2 - 24, 0, 591);
        const int32_t ty = std::clamp(target->y + target->h / 2 - 24, 0, 479);
        const int32_t nx = x + std::clamp(tx - x, -16, 16);
        const int32_t ny = y + std::clamp(ty - y, -16, 16);
        if (nx == x && ny == y) return;
        x = nx;
        y = ny;
        const uint32_t pass = sim_passes() + 1;
        sim_post_at(pass, sim_mouse_move(uint32_t(x), uint32_t(y)));
        lines += std::to_string(pass) + " move " + std::to_string(x) + " " + std::to_string(y) + "\n";
    });
    sim_run();
    const bool died = player_deaths != 0;
    tav_reset();
    sim_reset();
    if (!died) std::fprintf(stderr, "fuzz_seeds: the rammer's ship lived through %u passes\n", passes);
    return lines;
}

// The start-up target's steered seeds: the real archive with the real
// module and a script as extra entries.
void write_steered(const fs::path& dir, const std::vector<archive_item>& archive,
                   const bytes& module, const bytes& demo) {
    const struct {
        const char* name;
        std::string script;
    } runs[] = {
        // Shoots the first bunkers and saucers: the burst and the flash.
        {"demo-minute.rhf", script_head(demo, 1300)},
        // Rams every enemy: the ship's death.
        {"rammer.rhf", rammer(build_archive(archive), module, 2900)},
        // Stands under the first bunker, firing: its burst.
        {"bunker.rhf", "2 move 420 440\n3 down\n1000 move 420 440\n"},
        // Fires while crossing the screen again and again.
        {"strafe.rhf", [] {
             std::string s = "2 down\n";
             for (uint32_t pass = 4; pass < 1300; pass += 8) {
                 s += std::to_string(pass) + " move " + std::to_string((pass * 13) % 600) + " " +
                      std::to_string(330 + (pass * 7) % 140) + "\n";
             }
             return s;
         }()},
    };
    for (const auto& r : runs) {
        std::vector<archive_item> items = archive;
        items.push_back({"output.vrk", module});
        items.push_back({"input.txt", text_bytes(r.script)});
        write(dir / r.name, build_archive(items));
    }
}

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: fuzz_seeds nur.rhf OUT [output.vrk DEMO-SCRIPT]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < 20 || std::memcmp(file.data(), "RHF32", 6) != 0) {
        std::fprintf(stderr, "fuzz_seeds: %s is not an archive\n", argv[1]);
        return 1;
    }
    const fs::path out = argv[2];
    const uint32_t count = file[8] | (file[9] << 8);
    const uint32_t record = file[10] | (file[11] << 8);
    const uint32_t base = u32_at(file, 12);

    std::vector<archive_item> whole, cut;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t at = 20 + static_cast<size_t>(i) * record;
        if (at + 48 > file.size()) break;
        const uint32_t offset = u32_at(file, at + 4);
        const uint32_t size = u32_at(file, at + 12);
        if (static_cast<uint64_t>(base) + offset + size > file.size()) break;
        const char* p = reinterpret_cast<const char*>(&file[at + 16]);
        const std::string name(p, strnlen(p, 32));
        const bytes data(file.begin() + base + offset, file.begin() + base + offset + size);
        whole.push_back({name, data});
        cut.push_back({name, bytes(data.begin(), data.begin() + std::min<size_t>(size, 40))});

        // The tools' targets take the same entries, bare.
        for (const char* prefix : {"", "tool_"}) {
            if (name == "LEVEL.YAT") write(out / (std::string(prefix) + "level") / name, data);
            if (name == "YAT_FONT.DAT") write(out / (std::string(prefix) + "font") / name, data);
        }
        if (i == 0) write(out / "palette" / name, data);
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".HPX") == 0) {
            // Drawn inside the window, and across its top-left corner.
            bytes inside = {10, 0, 10, 0, 0, 120, 0, 200, 0, 0};
            bytes corner = {0xF0, 0xFF, 0xF0, 0xFF, 5, 100, 7, 150, 0, 0};
            inside.insert(inside.end(), data.begin(), data.end());
            corner.insert(corner.end(), data.begin(), data.end());
            write(out / "image" / name, inside);
            write(out / "image" / (name + ".corner"), corner);
            write(out / "tool_image" / name, data);
        }
    }
    write(out / "startup" / "nur.rhf", file);
    // The game's own load lines would only clutter fuzz/run's.
    if (argc == 5 && !std::freopen("/dev/null", "w", stdout)) return 1;
    if (argc == 5) write_steered(out / "startup", whole, read_all(argv[3]), read_all(argv[4]));
    write_songs(out / "vrk");
    write_songs(out / "tool_vrk");
    // The real directory in a larger record, the palette in full.
    const bytes cut_60 = [&] {
        std::vector<archive_item> c = cut;
        c[0] = whole[0];
        return build_archive(c, archive_layout{.record_size = 60});
    }();
    for (const char* target : {"rhf", "tool_rhf"}) {
        write(out / target / "cut.rhf", build_archive(cut));
        write(out / target / "cut-60.rhf", cut_60);
    }
    return 0;
}
