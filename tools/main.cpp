// tav-tool: builds and inspects the game's content.
//
//   tav-tool rhf build MANIFEST -o nur.rhf
//   tav-tool rhf list ARCHIVE
//   tav-tool rhf extract ARCHIVE NAME -o FILE
//   tav-tool hpx from-png FILE.png [--palette PALETTE.txt] -o FILE.HPX
//   tav-tool hpx to-png ARCHIVE NAME -o FILE.png
//   tav-tool level build LEVEL.txt -o LEVEL.YAT
//   tav-tool level show ARCHIVE -o FILE.png [--scale N]
//   tav-tool font build SHEET.png [--palette PALETTE.txt] -o YAT_FONT.DAT
//   tav-tool font to-png ARCHIVE -o SHEET.png
//   tav-tool palette build PALETTE.txt -o PALETTE.PAL
//   tav-tool sfx build DESCRIPTION|FILE.wav -o FILE.PCM
//   tav-tool sfx to-wav FILE.PCM -o FILE.wav
//   tav-tool vrk build SCORE -o output.vrk
//   tav-tool vrk dump output.vrk
//   tav-tool --help | -h | --version
//
// Bad input is reported as "file:line: what is wrong" (no line for binary
// and image files) and makes the exit code 1; a wrong command line gives 2.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/core.h"
#include "tools/cli.h"
#include "tools/diag.h"
#include "tools/font.h"
#include "tools/hpx.h"
#include "tools/level.h"
#include "tools/level_show.h"
#include "tools/manifest.h"
#include "tools/palette.h"
#include "tools/rhf.h"
#include "tools/sfx.h"
#include "tools/vrk.h"

using namespace tool;

namespace {

const char usage_text[] =
    "usage:\n"
    "  tav-tool rhf build MANIFEST -o nur.rhf\n"
    "  tav-tool rhf list ARCHIVE\n"
    "  tav-tool rhf extract ARCHIVE NAME -o FILE\n"
    "  tav-tool hpx from-png FILE.png [--palette PALETTE.txt] -o FILE.HPX\n"
    "  tav-tool hpx to-png ARCHIVE NAME -o FILE.png\n"
    "  tav-tool level build LEVEL.txt -o LEVEL.YAT\n"
    "  tav-tool level show ARCHIVE -o FILE.png [--scale N]\n"
    "  tav-tool font build SHEET.png [--palette PALETTE.txt] -o YAT_FONT.DAT\n"
    "  tav-tool font to-png ARCHIVE -o SHEET.png\n"
    "  tav-tool palette build PALETTE.txt -o PALETTE.PAL\n"
    "  tav-tool sfx build DESCRIPTION|FILE.wav -o FILE.PCM\n"
    "  tav-tool sfx to-wav FILE.PCM -o FILE.wav\n"
    "  tav-tool vrk build SCORE -o output.vrk\n"
    "  tav-tool vrk dump output.vrk\n"
    "  tav-tool --help | -h | --version\n";

int usage(const std::string& what) {
    std::fprintf(stderr, "tav-tool: %s\n%s", what.c_str(), usage_text);
    return 2;
}

int report(const tool_error& e) {
    std::fprintf(stderr, "%s\n", error_text(e).c_str());
    return 1;
}

// The words of a command: plain arguments and the values of its options.
struct command_line {
    std::vector<std::string> args;
    std::string output, palette_file, scale;
};

bool split(int argc, char** argv, int from, command_line* out, std::string* why) {
    for (int i = from; i < argc; ++i) {
        const std::string a = argv[i];
        std::string* value = nullptr;
        if (a == "-o") value = &out->output;
        else if (a == "--palette") value = &out->palette_file;
        else if (a == "--scale") value = &out->scale;
        else if (a.size() > 1 && a[0] == '-') {
            *why = "unknown option " + a;
            return false;
        }
        if (!value) {
            out->args.push_back(a);
            continue;
        }
        if (i + 1 >= argc) {
            *why = a + " needs a value";
            return false;
        }
        *value = argv[++i];
    }
    return true;
}

bool load_palette(const std::string& path, palette* pal, tool_error* err) {
    std::string text;
    return read_whole_file(path, &text, err) && palette_parse(text, path, pal, err);
}

bool archive_palette(const rhf_archive& a, const std::string& file, palette* pal,
                     tool_error* err) {
    if (a.data.size() < 768) return fail(err, file, 0, "no palette: the data area is shorter than 768 bytes");
    *pal = palette_from_bytes(reinterpret_cast<const uint8_t*>(a.data.data()));
    return true;
}

int run(const std::string& group, const std::string& verb, const command_line& c) {
    tool_error err;
    const auto need = [&](size_t args, bool output) {
        return c.args.size() == args && (!output || !c.output.empty());
    };

    if (group == "rhf" && verb == "build") {
        if (!need(1, true)) return usage("rhf build takes MANIFEST and -o FILE");
        std::vector<rhf_item> items;
        std::vector<std::string> sources;
        std::string bytes;
        if (!manifest_build(c.args[0], &items, &sources, &err) ||
            !rhf_write(items, &bytes, &err, c.args[0]) ||
            !write_whole_file(c.output, bytes, &err)) {
            return report(err);
        }
        return 0;
    }
    if (group == "rhf" && verb == "list") {
        if (!need(1, false)) return usage("rhf list takes ARCHIVE");
        rhf_archive a;
        if (!rhf_load_file(c.args[0], &a, &err)) return report(err);
        for (const rhf_record& r : a.records) {
            // An entry name may hold any byte: shown escaped, as the game does.
            char shown[4 * 32 + 1];
            core_shown_name(r.name.c_str(), shown, sizeof shown);
            std::printf("%-31s %10u %10u\n", shown, r.offset, r.size);
        }
        return 0;
    }
    if (group == "rhf" && verb == "extract") {
        if (!need(2, true)) return usage("rhf extract takes ARCHIVE NAME and -o FILE");
        rhf_archive a;
        if (!rhf_load_file(c.args[0], &a, &err)) return report(err);
        const rhf_record* r = a.find(c.args[1]);
        if (!r) return report(tool_error{c.args[0], 0, "no entry named '" + c.args[1] + "'"});
        if (!write_whole_file(c.output, a.data.substr(r->offset, r->size), &err)) return report(err);
        return 0;
    }
    if (group == "hpx" && verb == "from-png") {
        if (!need(1, true)) return usage("hpx from-png takes FILE.png and -o FILE");
        palette pal;
        const bool with_palette = !c.palette_file.empty();
        if (with_palette && !load_palette(c.palette_file, &pal, &err)) return report(err);
        image8 im;
        if (!image_load_png(c.args[0], with_palette ? &pal : nullptr, &im, &err) ||
            !write_whole_file(c.output, hpx_encode(im), &err)) {
            return report(err);
        }
        return 0;
    }
    if (group == "hpx" && verb == "to-png") {
        if (!need(2, true)) return usage("hpx to-png takes ARCHIVE NAME and -o FILE.png");
        rhf_archive a;
        palette pal;
        if (!rhf_load_file(c.args[0], &a, &err) || !archive_palette(a, c.args[0], &pal, &err)) {
            return report(err);
        }
        const rhf_record* r = a.find(c.args[1]);
        if (!r) return report(tool_error{c.args[0], 0, "no entry named '" + c.args[1] + "'"});
        image8 im;
        bool full = false;
        std::string why;
        if (!hpx_decode(a.bytes(*r), r->size, &im, &full, &why)) {
            return report(tool_error{c.args[0], 0, c.args[1] + " is not an image: " + why});
        }
        if (!image_save_png(c.output, im, pal, &err)) return report(err);
        return 0;
    }
    if (group == "level" && verb == "build") {
        if (!need(1, true)) return usage("level build takes LEVEL.txt and -o FILE");
        std::string text;
        level_data level;
        if (!read_whole_file(c.args[0], &text, &err) ||
            !level_parse_text(text, c.args[0], &level, &err) ||
            !write_whole_file(c.output, level_encode(level), &err)) {
            return report(err);
        }
        return 0;
    }
    if (group == "level" && verb == "show") {
        if (!need(1, true)) return usage("level show takes ARCHIVE and -o FILE.png");
        long scale = 1;
        if (!c.scale.empty()) {
            char* end = nullptr;
            scale = std::strtol(c.scale.c_str(), &end, 10);
            if (*end || scale < 1 || scale > 8) return usage("--scale takes 1 to 8");
        }
        rhf_archive a;
        if (!rhf_load_file(c.args[0], &a, &err) ||
            !level_show(a, c.args[0], c.output, static_cast<uint32_t>(scale), &err)) {
            return report(err);
        }
        return 0;
    }
    if (group == "font" && verb == "build") {
        if (!need(1, true)) return usage("font build takes SHEET.png and -o FILE");
        palette pal;
        const bool with_palette = !c.palette_file.empty();
        if (with_palette && !load_palette(c.palette_file, &pal, &err)) return report(err);
        image8 sheet;
        font_glyphs font;
        if (!image_load_png(c.args[0], with_palette ? &pal : nullptr, &sheet, &err) ||
            !font_from_sheet(sheet, c.args[0], &font, &err) ||
            !write_whole_file(c.output, font_encode(font), &err)) {
            return report(err);
        }
        return 0;
    }
    if (group == "font" && verb == "to-png") {
        if (!need(1, true)) return usage("font to-png takes ARCHIVE and -o FILE.png");
        rhf_archive a;
        palette pal;
        if (!rhf_load_file(c.args[0], &a, &err) || !archive_palette(a, c.args[0], &pal, &err)) {
            return report(err);
        }
        const rhf_record* r = a.find("YAT_FONT.DAT");
        if (!r) return report(tool_error{c.args[0], 0, "no entry YAT_FONT.DAT"});
        font_glyphs font;
        if (!font_decode(a.bytes(*r), r->size, c.args[0] + ": YAT_FONT.DAT", &font, &err) ||
            !image_save_png(c.output, font_to_sheet(font), pal, &err)) {
            return report(err);
        }
        return 0;
    }
    if (group == "palette" && verb == "build") {
        if (!need(1, true)) return usage("palette build takes PALETTE.txt and -o FILE");
        palette pal;
        if (!load_palette(c.args[0], &pal, &err) ||
            !write_whole_file(c.output,
                              std::string(reinterpret_cast<const char*>(pal.rgb6.data()), 768),
                              &err)) {
            return report(err);
        }
        return 0;
    }
    if (group == "sfx" && verb == "build") {
        if (!need(1, true)) return usage("sfx build takes DESCRIPTION or FILE.wav and -o FILE");
        sound8 s;
        if (!sfx_load(c.args[0], &s, &err) ||
            !write_whole_file(c.output, std::string(s.samples.begin(), s.samples.end()), &err)) {
            return report(err);
        }
        return 0;
    }
    if (group == "sfx" && verb == "to-wav") {
        if (!need(1, true)) return usage("sfx to-wav takes FILE.PCM and -o FILE.wav");
        std::string pcm;
        if (!read_whole_file(c.args[0], &pcm, &err)) return report(err);
        if (pcm.empty()) return report(tool_error{c.args[0], 0, "the file is empty"});
        const std::vector<uint8_t> samples(pcm.begin(), pcm.end());
        if (!write_whole_file(c.output, wav_write(samples, SFX_RATE), &err)) return report(err);
        return 0;
    }
    if (group == "vrk" && verb == "build") {
        if (!need(1, true)) return usage("vrk build takes SCORE and -o FILE");
        std::string text;
        vrk_module m;
        if (!read_whole_file(c.args[0], &text, &err) || !vrk_parse_score(text, c.args[0], &m, &err) ||
            !write_whole_file(c.output, vrk_encode(m), &err)) {
            return report(err);
        }
        return 0;
    }
    if (group == "vrk" && verb == "dump") {
        if (!need(1, false) || !c.output.empty()) return usage("vrk dump takes MODULE");
        std::string bytes;
        vrk_module m;
        if (!read_whole_file(c.args[0], &bytes, &err) || !vrk_decode(bytes, c.args[0], &m, &err)) {
            return report(err);
        }
        std::fputs(vrk_dump(m).c_str(), stdout);
        return 0;
    }
    return usage("unknown command '" + group + " " + verb + "'");
}

}  // namespace

int main(int argc, char** argv) {
    if (cli_help_or_version(argc, argv, "tav-tool", usage_text, TAV_VERSION)) return 0;
    if (argc < 3) return usage("a command is GROUP VERB ...");
    command_line c;
    std::string why;
    if (!split(argc, argv, 3, &c, &why)) return usage(why);
    return run(argv[1], argv[2], c);
}
