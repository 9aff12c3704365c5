// SPDX-License-Identifier: GPL-2.0-or-later
// The text sources that players edit, each through the parser that reads
// it: the first byte of the input says which, the rest is the text.
//
//   L  a level (content/level.txt), then encoded as the game reads it
//   M  a score (content/music.txt), then encoded as a module
//   S  a sound effect's description (content/sounds/*.txt)
//   F  a manifest (content/manifest.txt), built in an empty folder
//   P  a palette (content/palette.txt)
//   I  a tav-headless input script (docs/demo-input.txt)
//
// A fault in the text must come back as an error, never as a crash.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz.h"
#include "platform/sim/script.h"
#include "tools/level.h"
#include "tools/manifest.h"
#include "tools/palette.h"
#include "tools/sfx.h"
#include "tools/vrk.h"

namespace {

// The manifest is read from a file: one in a folder of its own, where none
// of the sources it names are. The folder goes again when the process ends,
// so that neither a replay nor a fuzzing run leaves anything behind.
char manifest_folder[4096];

void remove_manifest_folder() {
    const std::string folder = manifest_folder;
    std::remove((folder + "/manifest.txt").c_str());
    rmdir(folder.c_str());
}

std::string manifest_path() {
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        const std::string pattern =
            std::string(tmp && *tmp ? tmp : "/tmp") + "/tav-fuzz-text-XXXXXX";
        if (pattern.size() >= sizeof manifest_folder) std::abort();
        std::snprintf(manifest_folder, sizeof manifest_folder, "%s", pattern.c_str());
        if (!mkdtemp(manifest_folder)) std::abort();
        std::atexit(remove_manifest_folder);
        return std::string(manifest_folder) + "/manifest.txt";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    tool::tool_error err;
    switch (data[0]) {
    case 'L': {
        tool::level_data level;
        if (tool::level_parse_text(text, "level.txt", &level, &err)) tool::level_encode(level);
        break;
    }
    case 'M': {
        tool::vrk_module module;
        if (tool::vrk_parse_score(text, "music.txt", &module, &err)) tool::vrk_encode(module);
        break;
    }
    case 'S': {
        tool::sound8 sound;
        tool::sfx_parse(text, "sound.txt", &sound, &err);
        break;
    }
    case 'F': {
        const std::string path = manifest_path();
        if (!tool::write_whole_file(path, text, &err)) std::abort();
        std::vector<tool::rhf_item> items;
        std::vector<std::string> sources;
        tool::manifest_build(path, &items, &sources, &err);
        break;
    }
    case 'P': {
        tool::palette pal;
        tool::palette_parse(text, "palette.txt", &pal, &err);
        break;
    }
    case 'I': {
        std::vector<script_event> events;
        std::string error;
        parse_script(text, &events, &error);
        break;
    }
    default:
        break;
    }
    return 0;
}
