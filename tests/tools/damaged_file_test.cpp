// SPDX-License-Identifier: GPL-2.0-or-later
// The reading verbs of tav-tool given files that are damaged or larger
// than their format holds: each says what is wrong and ends with 1, under
// the sanitizers, where their sizes once wrapped in 16 or 32 bits.

#include <filesystem>
#include <functional>

#include "tests/support/harness.h"
#include "tests/support/process.h"
#include "tools/font.h"
#include "tools/rhf.h"

namespace {

using namespace tool;
namespace fs = std::filesystem;

class damaged_file_test : public game_test {};

void write_text(const std::string& path, const std::string& data) {
    tool_error err;
    ASSERT_TRUE(write_whole_file(path, data, &err)) << error_text(err);
}

// An archive with a palette and a font whose only glyph, 'A', is blank and
// `width` x `height`.
void font_archive(const std::string& path, uint16_t width, uint16_t height) {
    font_glyphs font;
    font.glyph.assign(FONT_CODES, image8{});
    font.glyph['A'] = image_blank(width, height);
    std::string out;
    tool_error err;
    ASSERT_TRUE(rhf_write({{"PALETTE.PAL", std::string(768, '\x01')},
                           {"YAT_FONT.DAT", font_encode(font)}},
                          &out, &err, "m"));
    write_text(path, out);
}

// A file of `size` bytes that begins with `head` and holds zeros after it,
// sparse where the file system allows, so that gigabytes cost nothing.
void sparse_file(const std::string& path, const std::string& head, uint64_t size) {
    write_text(path, head);
    fs::resize_file(path, size);
}

TEST_F(damaged_file_test, each_reading_verb_reports_and_ends_with_1) {
    struct row {
        const char* what;
        std::function<void()> make;
        const char* command;  // after "tav-tool "
        int exit_code;
        std::string output;
    };
    // An instrument whose length is 0xFFFFFFFF: 36 + length wrapped to 35.
    std::string long_instrument("VRK\0I\0", 6);
    long_instrument += std::string("\xFF\xFF\xFF\xFF", 4) + std::string(32 + 40, '\0');
    // One entry of 256 MiB + 1 bytes, which the game would not load.
    std::string too_much;
    tool_error err;
    ASSERT_TRUE(rhf_write({{"A", "1"}}, &too_much, &err, "m"));
    too_much[20 + 12] = 1;
    too_much[20 + 15] = 0x10;
    const row rows[] = {
        {"a glyph 4097 wide, 16 x 4097 wrapped to 16 columns",
         [] { font_archive("f.rhf", 4097, 1); }, "font to-png f.rhf -o f.png", 1,
         "f.rhf: YAT_FONT.DAT: glyphs up to 4097 x 1 make a sheet of 65552 x 12, too large to draw\n"},
        {"a glyph 65535 high, 6 x 65536 wrapped to 0 rows",
         [] { font_archive("f.rhf", 1, 65535); }, "font to-png f.rhf -o f.png", 1,
         "f.rhf: YAT_FONT.DAT: glyphs up to 1 x 65535 make a sheet of 16 x 393216, too large to draw\n"},
        {"the widest glyph whose sheet still fits",
         [] { font_archive("f.rhf", 4095, 1); }, "font to-png f.rhf -o f.png", 0, ""},
        {"an instrument of 0xFFFFFFFF bytes", [&] { write_text("m.vrk", long_instrument); },
         "vrk dump m.vrk", 1, "m.vrk: byte 4: the file ends inside the 'I' chunk\n"},
        {"a module past the game's 16 MiB",
         [] { sparse_file("m.vrk", std::string("VRK\0\0\0", 6), (16u << 20) + 1); },
         "vrk dump m.vrk", 1, "m.vrk: larger than a module can be (16 MiB)\n"},
        {"a sound of 4 GiB, more than a WAV file holds",
         [] { sparse_file("s.pcm", "\x80", uint64_t(4) << 30); }, "sfx to-wav s.pcm -o s.wav", 1,
         "s.pcm: larger than a WAV file holds (4 GiB)\n"},
        {"entries adding up to more than the game loads", [&] { write_text("a.rhf", too_much); },
         "rhf list a.rhf", 1,
         "a.rhf: the entries add up to 268435457 bytes, more than the game loads (256 MiB)\n"},
    };
    for (const row& r : rows) {
        r.make();
        const process_result p = run_command(shell_quote(TAV_TOOL) + " " + r.command);
        EXPECT_EQ(p.exit_code, r.exit_code) << r.what << "\n" << p.output;
        EXPECT_EQ(p.output.substr(0, 1000), r.output) << r.what;
        std::error_code ec;
        for (const char* f : {"f.png", "s.wav"}) {
            if (r.exit_code) {
                EXPECT_FALSE(fs::exists(f)) << r.what;
            }
            fs::remove(f, ec);
        }
    }
}

}  // namespace
