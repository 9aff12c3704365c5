// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/manifest.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/common/stdio_file.h"
#include "tools/font.h"
#include "tools/hpx.h"
#include "tools/level.h"
#include "tools/palette.h"
#include "tools/sfx.h"
#include "platform/common/text.h"

namespace tool {

namespace {

std::string folder_of(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    // The slash is kept so that a source name can be appended directly: "data/list.txt" gives
    // "data/". A path without a slash gives an empty string, which leaves sources relative to the
    // current folder.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// An image entry kept after encoding, because check_tiles needs its size and opacity; the source
// path is there for the messages.
struct built_image {
    image8 image;
    std::string source;
};

// The level's tiles against the images packed beside it.
bool check_tiles(const level_data& level, const std::string& level_file,
                 const std::map<std::string, built_image>& images, tool_error* err) {
    // One flag per tile, set as soon as a single layer-0 cell uses it without the overlay bit (bit
    // 0 of flags). Other cells showing the same tile with overlay don't clear it.
    std::vector<bool> shown_plain(level.tiles.size(), false);
    if (!level.layers.empty()) {
        for (const level_cell& c : level.layers[0].cells) {
            if (!(c.flags & 1)) shown_plain[c.tile] = true;
        }
    }
    for (size_t i = 0; i < level.tiles.size(); ++i) {
        const level_tile& t = level.tiles[i];
        const std::string entry = t.name + ".HPX";
        // Entry names are matched exactly, case included: a tile WALL needs an entry WALL.HPX.
        const auto it = images.find(entry);
        if (it == images.end()) {
            return fail(err, level_file, t.line,
                        "tile " + t.name + ": the manifest has no image entry " + entry);
        }
        const image8& im = it->second.image;
        const std::string size = std::to_string(im.width) + " x " + std::to_string(im.height);
        // The width is fixed for both sorts of tile, but a run-length one may be shorter: 128 x 96
        // passes here as rle and fails as raw. Whether a short tile is acceptable where it is used
        // is decided further down.
        if (im.width != 128 || im.height > 128 || (!t.rle() && im.height != 128)) {
            return fail(err, level_file, t.line,
                        "tile " + t.name + " (" + it->second.source + ") is " + size +
                            "; tiles are 128 x 128");
        }
        bool holes = false;
        // A single zero in the opacity map is enough to count as a hole.
        for (uint8_t o : im.opaque) holes |= !o;
        if (!t.rle() && holes) {
            return fail(err, level_file, t.line,
                        "tile " + t.name + " is raw but has transparent pixels; make it rle");
        }
        // A layer-0 cell without overlay is painted by its tile alone: every
        // one of its 128 x 128 pixels must come from it, or what the last
        // frame left there shows through.
        if (t.rle() && holes && shown_plain[i]) {
            return fail(err, level_file, t.line,
                        "tile " + t.name + " has transparent pixels but is used in layer 0 "
                        "without overlay: mark it overlay");
        }
        // Only tiles without holes get this far when shown plain. One of 128 x 96 would leave 32
        // rows of its cell unpainted.
        if (t.rle() && im.height != 128 && shown_plain[i]) {
            return fail(err, level_file, t.line,
                        "tile " + t.name + " (" + it->second.source + ") is " + size +
                            " but is used in layer 0 without overlay, where the rows below "
                            "it would show stale pixels: make it 128 x 128 or mark it overlay");
        }
    }
    return true;
}

}  // namespace

bool manifest_build(const std::string& manifest_path, std::vector<rhf_item>* items,
                    std::vector<std::string>* sources, tool_error* err) {
    std::string text;
    if (!read_whole_file(manifest_path, &text, err)) return false;
    sources->push_back(manifest_path);
    const std::string base = folder_of(manifest_path);

    palette pal;
    bool have_palette = false;
    std::map<std::string, built_image> images;
    level_data level;
    std::string level_file;
    bool have_level = false;

    const std::vector<text_line> lines = text_lines(text, text_comments::any_hash);
    for (const text_line& l : lines) {
        const std::vector<std::string> w = text_words(l.text);
        if (w.empty()) continue;
        const auto bad = [&](const std::string& what) {
            return fail(err, manifest_path, l.number, what);
        };
        if (w.size() < 3) return bad("an entry is NAME KIND SOURCE");
        if (w.size() > 3) return bad("unexpected '" + w[3] + "' after the source");
        const std::string& name = w[0];
        const std::string& kind = w[1];
        const std::string& source = w[2];
        if (name.size() > 31) return bad("the entry name '" + name + "' is longer than 31 characters");
        for (const rhf_item& it : *items) {
            if (it.name == name) return bad("the entry '" + name + "' is given twice");
        }
        if (items->empty() && kind != "palette") {
            return bad("the first entry must be the palette: the game reads it at data offset 0");
        }
        const std::string path = base + source;
        rhf_item item;
        item.name = name;

        // A source that cannot be opened is named with the manifest line
        // that asks for it, as written there.
        if (kind == "palette" || kind == "image" || kind == "level" || kind == "font" ||
            kind == "sound" || kind == "file") {
            std::FILE* f = stdio_file_open(path.c_str());
            if (!f) return bad("cannot read " + source + ": " + std::strerror(errno));
            std::fclose(f);
        }
        if (kind == "palette") {
            if (have_palette) return bad("a second palette");
            std::string t;
            if (!read_whole_file(path, &t, err)) return false;
            sources->push_back(path);
            if (!palette_parse(t, path, &pal, err)) return false;
            have_palette = true;
            item.data.assign(reinterpret_cast<const char*>(pal.rgb6.data()), 768);
        } else if (kind == "image") {
            built_image b;
            b.source = path;
            sources->push_back(path);
            if (!image_load_png(path, &pal, &b.image, err)) return false;
            // Rows end at their last opaque pixel: the game draws these
            // with the blitters, and the tiles it decodes are raw ones,
            // which check_tiles keeps free of transparent pixels.
            item.data = hpx_encode(b.image, false);
            images[name] = std::move(b);
        } else if (kind == "level") {
            if (have_level) return bad("a second level");
            std::string t;
            if (!read_whole_file(path, &t, err)) return false;
            sources->push_back(path);
            if (!level_parse_text(t, path, &level, err)) return false;
            have_level = true;
            level_file = path;
            item.data = level_encode(level);
        } else if (kind == "font") {
            image8 sheet;
            sources->push_back(path);
            if (!image_load_png(path, &pal, &sheet, err)) return false;
            font_glyphs font;
            if (!font_from_sheet(sheet, path, &font, err)) return false;
            item.data = font_encode(font);
        } else if (kind == "sound") {
            sound8 snd;
            sources->push_back(path);
            if (!sfx_load(path, &snd, err)) return false;
            item.data.assign(snd.samples.begin(), snd.samples.end());
        } else if (kind == "silence") {
            long n = 0;
            if (!text_int(source, 1, 1 << 24, &n)) return bad("silence takes a byte count from 1");
            item.data.assign(static_cast<size_t>(n), static_cast<char>(128));
        } else if (kind == "file") {
            if (!read_whole_file(path, &item.data, err)) return false;
            sources->push_back(path);
            if (item.data.empty()) return fail(err, path, 0, "the file is empty");
        } else {
            return bad("unknown kind '" + kind + "': palette, image, level, font, sound, silence or file");
        }
        items->push_back(std::move(item));
    }
    if (items->empty()) {
        return fail(err, manifest_path, lines.empty() ? 0 : lines.back().number,
                    "the manifest names no entries");
    }
    if (have_level && !check_tiles(level, level_file, images, err)) return false;
    return true;
}

}  // namespace tool
