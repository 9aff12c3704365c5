// SPDX-License-Identifier: GPL-2.0-or-later
// tav-content-gen: draws the first version of the game's content sources
// (palette, images, tiles, font, level, manifest) into a folder. The files
// it writes are the sources that the build packs; once they are edited by
// hand, running it again would overwrite those edits.
//
//   tav-content-gen FOLDER

#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "content/gen/art.h"
#include "content/gen/font.h"
#include "content/gen/level.h"
#include "content/gen/sprites.h"
#include "content/gen/tiles.h"
#include "tools/diag.h"

namespace {

// Every text source the game's build reads carries the project's licence.
std::string licensed(const std::string& text) {
    return "# SPDX-License-Identifier: GPL-2.0-or-later\n" + text;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tav-content-gen FOLDER\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    mkdir((dir + "sprites").c_str(), 0755);
    mkdir((dir + "tiles").c_str(), 0755);

    std::vector<std::string> notes;
    const tool::palette pal = art::make_palette(&notes);
    tool::tool_error err;
    if (!tool::write_whole_file(dir + "palette.txt", licensed(tool::palette_text(pal, notes)), &err)) {
        std::fprintf(stderr, "%s\n", tool::error_text(err).c_str());
        return 1;
    }

    bool ok = true;
    const auto sprite = [&](const char* name, const tool::image8& im) {
        ok = art::save(dir + "sprites/" + name + ".png", im, pal) && ok;
    };
    sprite("fly1", art::make_ship());
    sprite("shot1", art::make_shot());
    sprite("enmy2", art::make_dart(false));
    sprite("enmy21", art::make_dart(true));
    sprite("enmy3", art::make_saucer(false));
    sprite("enmy31", art::make_saucer(true));
    sprite("xp00", art::make_impact());
    for (int f = 0; f < 8; ++f) {
        sprite(("xp0" + std::to_string(f + 1)).c_str(), art::make_explosion(f));
    }
    sprite("bonus_1", art::make_bonus());
    sprite("nur_logo", art::make_logo());
    sprite("bunk00", art::make_bunker());

    const std::vector<art::tile_art> tiles = art::make_tiles();
    for (const art::tile_art& t : tiles) {
        ok = art::save(dir + "tiles/" + t.file + ".png", t.image, pal) && ok;
    }
    ok = art::save(dir + "font.png", art::make_font_sheet(), pal) && ok;
    if (!tool::write_whole_file(dir + "level.txt", licensed(art::make_level_text(tiles)), &err) ||
        !tool::write_whole_file(dir + "manifest.txt", licensed(art::make_manifest(tiles)), &err)) {
        std::fprintf(stderr, "%s\n", tool::error_text(err).c_str());
        return 1;
    }
    return ok ? 0 : 1;
}
