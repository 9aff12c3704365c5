// Cuts the fuzz targets' seeds from the built archive:
//   fuzz_seeds nur.rhf OUT
// writes OUT/TARGET/... for every target: the archive whole for the start-up,
// its palette, level and font entries, its images behind the image
// target's drawing parameters, for the archive target the real directory
// with every entry cut short, so that each input stays small, and a few
// songs for the module target.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seeds nur.rhf OUT\n");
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

        if (name == "LEVEL.YAT") write(out / "level" / name, data);
        if (name == "YAT_FONT.DAT") write(out / "font" / name, data);
        if (i == 0) write(out / "palette" / name, data);
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".HPX") == 0) {
            // Drawn inside the window, and across its top-left corner.
            bytes inside = {10, 0, 10, 0, 0, 120, 0, 200, 0, 0};
            bytes corner = {0xF0, 0xFF, 0xF0, 0xFF, 5, 100, 7, 150, 0, 0};
            inside.insert(inside.end(), data.begin(), data.end());
            corner.insert(corner.end(), data.begin(), data.end());
            write(out / "image" / name, inside);
            write(out / "image" / (name + ".corner"), corner);
        }
    }
    write(out / "startup" / "nur.rhf", file);
    write_songs(out / "vrk");
    write(out / "rhf" / "cut.rhf", build_archive(cut));
    // The real directory in a larger record, the palette in full.
    cut[0] = whole[0];
    write(out / "rhf" / "cut-60.rhf", build_archive(cut, archive_layout{.record_size = 60}));
    return 0;
}
