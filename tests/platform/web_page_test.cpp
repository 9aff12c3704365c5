// SPDX-License-Identifier: GPL-2.0-or-later
// The game as a web page, in headless Chromium beside tav-headless. The page
// is built from this build's font and content with emscripten, apart from
// the normal build, with a test page beside it (web-test) that alone obeys
// test switches; tests/web/browser_check.py drives the browser through the
// test page, checks that the release page ignores every switch, and says
// which of its checks failed.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/process.h"

namespace {

std::string first_line(const std::string& s) { return s.substr(0, s.find('\n')); }

TEST(web_page_test, plays_in_headless_chromium_as_tav_headless_plays) {
    if (run_command("command -v emcmake").exit_code != 0) {
        GTEST_SKIP() << "emscripten is missing (Debian package emscripten): "
                        "the web page is neither built nor tested";
    }
    const process_result browser = run_command(
        "command -v chromium-headless-shell || command -v chromium");
    if (browser.exit_code != 0) {
        GTEST_SKIP() << "Chromium is missing (Debian package chromium-headless-shell "
                        "or chromium): the web page is not tested";
    }
    const std::string bin = TAV_BINARY_DIR;
    const process_result build = run_command(
        shell_quote(std::string(TAV_SOURCE_DIR) + "/scripts/web-build") + " " +
        shell_quote(bin));
    ASSERT_EQ(build.exit_code, 0) << build.output;

    const process_result check = run_command(
        "timeout 600 python3 " +
        shell_quote(std::string(TAV_SOURCE_DIR) + "/tests/web/browser_check.py") +
        " --page " + shell_quote(bin + "/web-test") + " --release " + shell_quote(bin + "/web") +
        " --game " + shell_quote(bin + "/game") +
        " --headless " + shell_quote(TAV_HEADLESS) +
        " --browser " + shell_quote(first_line(browser.output)) +
        " --out " + shell_quote(bin + "/web-check")
#ifdef TAV_TOOL
        + " --tool " + shell_quote(TAV_TOOL) +
        " --content " + shell_quote(std::string(TAV_SOURCE_DIR) + "/content")
#endif
    );
    EXPECT_EQ(check.exit_code, 0) << check.output;
}

}  // namespace
