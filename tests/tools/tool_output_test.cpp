// SPDX-License-Identifier: GPL-2.0-or-later
// Where tav-tool and tav-render write: only a regular file or a new name,
// never a file the same run reads, whatever name leads to it; and what
// the command line of tav-tool takes.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/harness.h"
#include "tests/support/process.h"
#include "tests/support/vrk_builder.h"
#include "tools/diag.h"
#include "tools/rhf.h"

namespace {

using namespace tool;
namespace fs = std::filesystem;

class tool_output_test : public game_test {
protected:
    void SetUp() override {
        game_test::SetUp();
        std::string out;
        tool_error err;
        ASSERT_TRUE(rhf_write({{"PALETTE.PAL", std::string(768, '\x01')}, {"A", "abc"}}, &out,
                              &err, "m"));
        ASSERT_TRUE(write_whole_file("a.rhf", out, &err));
        archive = read_file("a.rhf");
        write_file("m.vrk", silent_module());
        ASSERT_TRUE(write_whole_file("manifest.txt", "PALETTE.PAL palette pal.txt\nB file pal.bin\n", &err));
        ASSERT_TRUE(write_whole_file("pal.bin", std::string(768, '\x02'), &err));
        std::string pal;
        for (int i = 0; i < 256; ++i) pal += "1 2 3\n";
        ASSERT_TRUE(write_whole_file("pal.txt", pal, &err));
        fs::create_directory("sub");
        fs::create_directory("dir");
        fs::create_symlink("a.rhf", "link.rhf");
        fs::create_hard_link("a.rhf", "hard.rhf");
        fs::create_symlink("pal.bin", "pal-link");
        ASSERT_EQ(mkfifo("fifo", 0600), 0);
    }
    bytes archive;
};

// Each command would write where it must not: it is refused at once with
// exit code 2, and the file there is as it was. The time limit only keeps a
// blocked run from holding the tests up.
TEST_F(tool_output_test, outputs_that_are_not_new_or_regular_files_or_are_inputs_are_refused) {
    struct row {
        const char* command;  // after the program
        bool render;          // tav-render, else tav-tool
        const char* message;
    };
    const row rows[] = {
        {"rhf extract a.rhf A -o fifo", false, "tav-tool: fifo is not a regular file\n"},
        {"m.vrk --blocks 2 -o fifo", true, "tav-render: fifo is not a regular file\n"},
        {"rhf extract a.rhf A -o dir", false, "tav-tool: dir is not a regular file\n"},
        {"rhf extract a.rhf A -o /dev/null", false, "tav-tool: /dev/null is not a regular file\n"},
        {"rhf extract a.rhf A -o a.rhf", false, "tav-tool: a.rhf is a file this run reads\n"},
        {"rhf extract a.rhf A -o link.rhf", false, "tav-tool: link.rhf is a file this run reads\n"},
        {"rhf extract a.rhf A -o sub/../a.rhf", false, "tav-tool: sub/../a.rhf is a file this run reads\n"},
        {"rhf extract link.rhf A -o hard.rhf", false, "tav-tool: hard.rhf is a file this run reads\n"},
        {"font to-png a.rhf -o a.rhf", false, "tav-tool: a.rhf is a file this run reads\n"},
        {"rhf build manifest.txt -o pal-link", false, "tav-tool: pal-link is a file this run reads\n"},
        {"rhf build manifest.txt -o manifest.txt", false, "tav-tool: manifest.txt is a file this run reads\n"},
        {"m.vrk --blocks 2 -o m.vrk", true, "tav-render: m.vrk is a file this run reads\n"},
    };
    const bytes module = read_file("m.vrk");
    for (const row& r : rows) {
        const std::string program = shell_quote(r.render ? TAV_RENDER : TAV_TOOL);
        const process_result p = run_command("timeout 20 " + program + " " + r.command);
        EXPECT_EQ(p.exit_code, 2) << r.command << "\n" << p.output;
        EXPECT_EQ(p.output, r.message) << r.command;
        EXPECT_EQ(read_file("a.rhf"), archive) << r.command;
        EXPECT_EQ(read_file("m.vrk"), module) << r.command;
        EXPECT_EQ(read_file("pal.bin"), bytes(768, 2)) << r.command;
        EXPECT_TRUE(fs::is_fifo("fifo")) << r.command;
    }
    // A new name and a regular file that is no input are written.
    for (const char* out : {"new.bin", "new.bin", "sub/../other.bin"}) {
        const process_result p =
            run_command(shell_quote(TAV_TOOL) + " rhf extract a.rhf A -o " + out);
        EXPECT_EQ(p.exit_code, 0) << out << "\n" << p.output;
    }
    EXPECT_EQ(read_file("new.bin"), bytes({'a', 'b', 'c'}));
    EXPECT_EQ(read_file("other.bin"), bytes({'a', 'b', 'c'}));
}

// An option given twice, or given to a verb that takes none of it, is a
// wrong command line (2), not silently the last value or ignored.
TEST_F(tool_output_test, repeated_options_and_options_a_verb_does_not_take_are_refused) {
    struct row {
        const char* command;
        const char* why;
    };
    const row rows[] = {
        {"rhf extract a.rhf A -o x.bin -o y.bin", "tav-tool: -o is given twice\n"},
        {"level show a.rhf -o x.png --scale 2 --scale 3", "tav-tool: --scale is given twice\n"},
        {"rhf list a.rhf -o x.bin", "tav-tool: rhf list takes ARCHIVE\n"},
        {"vrk dump m.vrk -o x.bin", "tav-tool: vrk dump takes MODULE\n"},
        {"font to-png a.rhf -o x.png --scale 2", "tav-tool: font to-png takes ARCHIVE and -o FILE.png\n"},
        {"level show a.rhf -o x.png --palette p.txt",
         "tav-tool: level show takes ARCHIVE, -o FILE.png and [--scale N]\n"},
        {"rhf extract a.rhf A -o x.bin --palette p.txt",
         "tav-tool: rhf extract takes ARCHIVE NAME and -o FILE\n"},
    };
    for (const row& r : rows) {
        const process_result p =
            run_command("{ " + shell_quote(TAV_TOOL) + " " + r.command + " 2>&1 >/dev/null; }");
        EXPECT_EQ(p.exit_code, 2) << r.command;
        EXPECT_EQ(p.output.substr(0, p.output.find('\n') + 1), r.why) << r.command;
        EXPECT_FALSE(fs::exists("x.bin") || fs::exists("y.bin") || fs::exists("x.png")) << r.command;
    }
}

}  // namespace
