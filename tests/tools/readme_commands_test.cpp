// SPDX-License-Identifier: GPL-2.0-or-later
// The README's tool commands work as written, from the checkout, and write
// only below build/: run in a folder laid out like a checkout after
// ./play (content/, and build/release/ standing for this build), nothing
// but content/ and build/ is there afterwards.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/harness.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;

// The indented lines of the README from the paragraph that starts with
// `from` up to the next paragraph that is not indented.
std::string block_after(const std::string& readme, const std::string& from) {
    size_t at = readme.find(from);
    if (at == std::string::npos) return "";
    at = readme.find("\n    ", at);
    std::string out;
    while (at != std::string::npos && readme.compare(at, 5, "\n    ") == 0) {
        const size_t end = readme.find('\n', at + 1);
        out += readme.substr(at + 5, end - at - 5) + "\n";
        at = end;
    }
    return out;
}

class readme_commands_test : public game_test {};

TEST_F(readme_commands_test, tool_commands_run_from_the_checkout_and_write_into_build) {
    std::ifstream in(std::string(TAV_SOURCE_DIR) + "/README.md");
    const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string tools = block_after(readme, "**Tools** (");
    std::string hearing = block_after(readme, "**Hearing a change.**");
    ASSERT_NE(tools.find("tav-tool rhf build"), std::string::npos) << tools;
    // The build itself is the test's own.
    ASSERT_EQ(hearing.rfind("cmake --build build/release", 0), 0u) << hearing;
    hearing = hearing.substr(hearing.find('\n') + 1);
    ASSERT_NE(hearing.find("tav-render"), std::string::npos) << hearing;

    fs::create_directory_symlink(fs::path(TAV_SOURCE_DIR) / "content", "content");
    fs::create_directories("build/release");
    fs::create_directory_symlink(fs::path(TAV_BINARY_DIR) / "tools", "build/release/tools");
    fs::create_directory_symlink(fs::path(TAV_BINARY_DIR) / "game", "build/release/game");
    std::ofstream("commands.sh") << "set -e\n" << tools << hearing;
    const process_result r = run_command("bash commands.sh");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    fs::remove("commands.sh");
    for (const auto& e : fs::directory_iterator(".")) {
        const std::string name = e.path().filename().string();
        EXPECT_TRUE(name == "content" || name == "build") << name << " was written";
    }
    EXPECT_TRUE(fs::exists("build/try/score.txt"));
    EXPECT_TRUE(fs::exists("build/minute.wav"));
}

}  // namespace
