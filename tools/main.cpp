// SPDX-License-Identifier: GPL-2.0-or-later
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
//   tav-tool icon build IMAGE.png -o FILE.ico
//   tav-tool --help | -h | --version
//
// Bad input is reported as "file:line: what is wrong" (no line for binary
// and image files) and makes the exit code 1; a wrong command line gives 2.

#include <cstdio>
#include <string>
#include <vector>

#include "core/core.h"
#include "platform/common/cli.h"
#include "platform/common/output_file.h"
#include "platform/common/text.h"
#include "sound/vrk.h"
#include "tools/diag.h"
#include "tools/font.h"
#include "tools/hpx.h"
#include "tools/ico.h"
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
    "  tav-tool icon build IMAGE.png -o FILE.ico\n"
    "  tav-tool --help | -h | --version\n";

int usage(const std::string& what) { return cli_usage("tav-tool", what, usage_text); }

int report(const tool_error& e) {
    std::fprintf(stderr, "%s\n", error_text(e).c_str());
    return 1;
}

// The options a verb may take, as bits.
enum : uint8_t { OPT_OUTPUT = 1, OPT_PALETTE = 2, OPT_SCALE = 4 };

// The words of a command: plain arguments and the values of its options.
struct command_line {
    std::vector<std::string> args;
    std::string output, palette_file, scale;
    uint8_t given = 0;  // the options on the line, as OPT_ bits
};

bool split(int argc, char** argv, int from, command_line* out, std::string* why) {
    for (int i = from; i < argc; ++i) {
        const std::string a = argv[i];
        std::string* value = nullptr;
        uint8_t bit = 0;
        if (a == "-o") value = &out->output, bit = OPT_OUTPUT;
        else if (a == "--palette") value = &out->palette_file, bit = OPT_PALETTE;
        else if (a == "--scale") value = &out->scale, bit = OPT_SCALE;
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
        // A second value would silently replace the first.
        if (out->given & bit) {
            *why = a + " is given twice";
            return false;
        }
        out->given |= bit;
        *value = argv[++i];
    }
    return true;
}

// Null when the verb may write its -o file; otherwise the report of why not,
// made before anything is read or written: a FIFO or a device there would
// block or swallow the output, and a file of the run's own input would be
// lost.
int refuse_output(const std::string& output, const std::vector<std::string>& inputs) {
    const char* why = output_file_refusal(output, inputs);
    if (!why) return 0;
    std::fprintf(stderr, "tav-tool: %s %s\n", output.c_str(), why);
    return 2;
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

// 0 when every step went well, or the first fault's report.
int finish(bool ok, const tool_error& err) { return ok ? 0 : report(err); }

int no_entry(const std::string& archive, const std::string& name) {
    return report(tool_error{archive, 0, "no entry named '" + name + "'"});
}

// The --palette file when there is one: `*use` is then `pal`, otherwise null.
bool option_palette(const command_line& c, palette* pal, const palette** use,
                    tool_error* err) {
    *use = nullptr;
    if (c.palette_file.empty()) return true;
    if (!load_palette(c.palette_file, pal, err)) return false;
    *use = pal;
    return true;
}

bool archive_with_palette(const std::string& file, rhf_archive* a, palette* pal,
                          tool_error* err) {
    return rhf_load_file(file, a, err) && archive_palette(*a, file, pal, err);
}

// A text source (the command's argument) parsed and written in its binary
// form to -o.
template <typename T>
int build_from_text(const command_line& c,
                    bool (*parse)(const std::string&, const std::string&, T*, tool_error*),
                    std::string (*encode)(const T&)) {
    tool_error err;
    std::string text;
    T value;
    return finish(read_whole_file(c.args[0], &text, &err) &&
                      parse(text, c.args[0], &value, &err) &&
                      write_whole_file(c.output, encode(value), &err),
                  err);
}

// The verbs, each given a command line that has the words its row asks for.

int run_rhf_build(const command_line& c) {
    tool_error err;
    std::vector<rhf_item> items;
    std::vector<std::string> sources;
    std::string bytes;
    if (!manifest_build(c.args[0], &items, &sources, &err)) return report(err);
    sources.push_back(c.args[0]);
    if (const int refused = refuse_output(c.output, sources)) return refused;
    return finish(rhf_write(items, &bytes, &err, c.args[0]) &&
                      write_whole_file(c.output, bytes, &err),
                  err);
}

int run_rhf_list(const command_line& c) {
    tool_error err;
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

int run_rhf_extract(const command_line& c) {
    tool_error err;
    rhf_archive a;
    if (!rhf_load_file(c.args[0], &a, &err)) return report(err);
    const rhf_record* r = a.find(c.args[1]);
    if (!r) return no_entry(c.args[0], c.args[1]);
    return finish(write_whole_file(c.output, a.data.substr(r->offset, r->size), &err), err);
}

int run_hpx_from_png(const command_line& c) {
    tool_error err;
    palette pal;
    const palette* use = nullptr;
    image8 im;
    return finish(option_palette(c, &pal, &use, &err) &&
                      image_load_png(c.args[0], use, &im, &err) &&
                      write_whole_file(c.output, hpx_encode(im), &err),
                  err);
}

int run_hpx_to_png(const command_line& c) {
    tool_error err;
    rhf_archive a;
    palette pal;
    if (!archive_with_palette(c.args[0], &a, &pal, &err)) return report(err);
    const rhf_record* r = a.find(c.args[1]);
    if (!r) return no_entry(c.args[0], c.args[1]);
    image8 im;
    bool full = false;
    std::string why;
    if (!hpx_decode(a.bytes(*r), r->size, &im, &full, &why)) {
        return report(tool_error{c.args[0], 0, c.args[1] + " is not an image: " + why});
    }
    return finish(image_save_png(c.output, im, pal, &err), err);
}

int run_level_build(const command_line& c) {
    return build_from_text(c, level_parse_text, level_encode);
}

int run_level_show(const command_line& c) {
    tool_error err;
    long scale = 1;
    if (!c.scale.empty() && !text_int(c.scale, 1, 8, &scale)) return usage("--scale takes 1 to 8");
    rhf_archive a;
    return finish(rhf_load_file(c.args[0], &a, &err) &&
                      level_show(a, c.args[0], c.output, static_cast<uint32_t>(scale), &err),
                  err);
}

int run_font_build(const command_line& c) {
    tool_error err;
    palette pal;
    const palette* use = nullptr;
    image8 sheet;
    font_glyphs font;
    return finish(option_palette(c, &pal, &use, &err) &&
                      image_load_png(c.args[0], use, &sheet, &err) &&
                      font_from_sheet(sheet, c.args[0], &font, &err) &&
                      write_whole_file(c.output, font_encode(font), &err),
                  err);
}

int run_font_to_png(const command_line& c) {
    tool_error err;
    rhf_archive a;
    palette pal;
    if (!archive_with_palette(c.args[0], &a, &pal, &err)) return report(err);
    const rhf_record* r = a.find("YAT_FONT.DAT");
    if (!r) return report(tool_error{c.args[0], 0, "no entry YAT_FONT.DAT"});
    font_glyphs font;
    if (!font_decode(a.bytes(*r), r->size, c.args[0] + ": YAT_FONT.DAT", &font, &err)) return report(err);
    image8 sheet;
    std::string why;
    if (!font_to_sheet(font, &sheet, &why)) return report(tool_error{c.args[0], 0, "YAT_FONT.DAT: " + why});
    return finish(image_save_png(c.output, sheet, pal, &err), err);
}

int run_palette_build(const command_line& c) {
    tool_error err;
    palette pal;
    return finish(load_palette(c.args[0], &pal, &err) &&
                      write_whole_file(
                          c.output, std::string(reinterpret_cast<const char*>(pal.rgb6.data()), 768),
                          &err),
                  err);
}

int run_sfx_build(const command_line& c) {
    tool_error err;
    sound8 s;
    return finish(sfx_load(c.args[0], &s, &err) &&
                      write_whole_file(c.output, std::string(s.samples.begin(), s.samples.end()),
                                       &err),
                  err);
}

int run_sfx_to_wav(const command_line& c) {
    tool_error err;
    std::string pcm;
    // A WAV file's sizes are 32-bit: its header and the pad byte must fit too.
    if (!read_whole_file(c.args[0], &pcm, &err, UINT32_MAX - 37,
                         "a WAV file holds (4 GiB)")) {
        return report(err);
    }
    if (pcm.empty()) return report(tool_error{c.args[0], 0, "the file is empty"});
    const std::vector<uint8_t> samples(pcm.begin(), pcm.end());
    return finish(write_whole_file(c.output, wav_write(samples, SFX_RATE), &err), err);
}

int run_vrk_build(const command_line& c) {
    return build_from_text(c, vrk_parse_score, vrk_encode);
}

int run_vrk_dump(const command_line& c) {
    tool_error err;
    std::string bytes;
    vrk_module m;
    if (!read_whole_file(c.args[0], &bytes, &err, VRK_MAX_FILE, "a module can be (16 MiB)") ||
        !vrk_decode(bytes, c.args[0], &m, &err)) {
        return report(err);
    }
    std::fputs(vrk_dump(m).c_str(), stdout);
    return 0;
}

int run_icon_build(const command_line& c) {
    tool_error err;
    std::string ico;
    return finish(ico_from_png(c.args[0], &ico, &err) && write_whole_file(c.output, ico, &err),
                  err);
}

struct verb {
    const char* group;
    const char* name;
    size_t args;        // plain arguments, exactly
    uint8_t needs;      // options it must have, as OPT_ bits
    uint8_t takes;      // options it may have (the needed ones among them)
    const char* usage;  // the message for a command line that does not fit
    int (*run)(const command_line& c);
};

constexpr uint8_t OUT = OPT_OUTPUT;

const verb verbs[] = {
    {"rhf", "build", 1, OUT, OUT, "rhf build takes MANIFEST and -o FILE", run_rhf_build},
    {"rhf", "list", 1, 0, 0, "rhf list takes ARCHIVE", run_rhf_list},
    {"rhf", "extract", 2, OUT, OUT, "rhf extract takes ARCHIVE NAME and -o FILE", run_rhf_extract},
    {"hpx", "from-png", 1, OUT, OUT | OPT_PALETTE, "hpx from-png takes FILE.png [--palette PALETTE.txt] and -o FILE", run_hpx_from_png},
    {"hpx", "to-png", 2, OUT, OUT, "hpx to-png takes ARCHIVE NAME and -o FILE.png", run_hpx_to_png},
    {"level", "build", 1, OUT, OUT, "level build takes LEVEL.txt and -o FILE", run_level_build},
    {"level", "show", 1, OUT, OUT | OPT_SCALE, "level show takes ARCHIVE, -o FILE.png and [--scale N]", run_level_show},
    {"font", "build", 1, OUT, OUT | OPT_PALETTE, "font build takes SHEET.png [--palette PALETTE.txt] and -o FILE", run_font_build},
    {"font", "to-png", 1, OUT, OUT, "font to-png takes ARCHIVE and -o FILE.png", run_font_to_png},
    {"palette", "build", 1, OUT, OUT, "palette build takes PALETTE.txt and -o FILE", run_palette_build},
    {"sfx", "build", 1, OUT, OUT, "sfx build takes DESCRIPTION or FILE.wav and -o FILE", run_sfx_build},
    {"sfx", "to-wav", 1, OUT, OUT, "sfx to-wav takes FILE.PCM and -o FILE.wav", run_sfx_to_wav},
    {"vrk", "build", 1, OUT, OUT, "vrk build takes SCORE and -o FILE", run_vrk_build},
    {"vrk", "dump", 1, 0, 0, "vrk dump takes MODULE", run_vrk_dump},
    {"icon", "build", 1, OUT, OUT, "icon build takes IMAGE.png and -o FILE.ico", run_icon_build},
};

int run(const std::string& group, const std::string& name, const command_line& c) {
    for (const verb& v : verbs) {
        if (group != v.group || name != v.name) continue;
        const bool fits = c.args.size() == v.args && (c.given & v.needs) == v.needs &&
                          (c.given & ~v.takes) == 0;
        if (!fits) return usage(v.usage);
        // The first argument is always a file the verb reads (the second,
        // where there is one, an entry's name).
        if (c.given & OPT_OUTPUT) {
            if (const int refused = refuse_output(c.output, {c.args[0], c.palette_file})) return refused;
        }
        return v.run(c);
    }
    return usage("unknown command '" + group + " " + name + "'");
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
