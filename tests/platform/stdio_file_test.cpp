// SPDX-License-Identifier: GPL-2.0-or-later
// Opening the game's files: only a regular file is opened, and nothing
// else (a directory, a device, a FIFO without a writer) makes the programs
// wait or read it.

#include <sys/stat.h>

#include <filesystem>

#include "platform/common/stdio_file.h"
#include "tests/support/harness.h"
#include "tests/support/process.h"

namespace {

class stdio_file_test : public game_test {};

TEST_F(stdio_file_test, only_a_regular_file_is_opened) {
    write_file("plain", bytes{1, 2, 3});
    std::filesystem::create_directory("folder");
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    struct tcase {
        const char* name;
        bool opens;
    } cases[] = {
        {"plain", true}, {"folder", false}, {"fifo", false}, {"/dev/null", false}, {"missing", false},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        std::FILE* f = stdio_file_open(c.name);
        EXPECT_EQ(f != nullptr, c.opens);
        if (!f) continue;
        EXPECT_EQ(stdio_file_size(f), 3u);
        uint8_t got[4] = {};
        EXPECT_EQ(std::fread(got, 1, 4, f), 3u);
        EXPECT_EQ(got[2], 3);
        std::fclose(f);
    }
}

// A FIFO in place of a file is taken for a missing file by every program
// that reads one, at once. `timeout` stands guard: a program that waits in
// open() for a writer is killed with code 124.
TEST_F(stdio_file_test, a_fifo_in_place_of_a_file_is_refused_without_waiting) {
    ASSERT_EQ(mkfifo("nur.rhf", 0600), 0);
    ASSERT_EQ(mkfifo("output.vrk", 0600), 0);
    ASSERT_EQ(mkfifo("input.txt", 0600), 0);
    struct tcase {
        std::string command;
        int code;
        std::string says;
    } cases[] = {
        {shell_quote(TAV_HEADLESS) + " --frames 5", 1,
         "box: TAV error: ! resource file is missing or corrupted"},
        {shell_quote(TAV_HEADLESS) + " --frames 5 --input input.txt", 2, "input.txt: cannot read"},
        {shell_quote(TAV_RENDER) + " output.vrk --blocks 2 -o out.raw", 3,
         "box: Erreur: ! cannot read output.vrk"},
#ifdef TAV_TOOL
        {shell_quote(TAV_TOOL) + " rhf list nur.rhf", 1, "nur.rhf: cannot read"},
        {shell_quote(TAV_TOOL) + " vrk dump output.vrk", 1, "output.vrk: cannot read"},
#endif
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.command);
        const process_result r = run_command("timeout 20 " + c.command + " < /dev/null");
        EXPECT_EQ(r.exit_code, c.code) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
}

}  // namespace
