// SPDX-License-Identifier: GPL-2.0-or-later
// How the tools and tav-headless read text: where each kind of file's
// comments begin, and that every line keeps its number.

#include <gtest/gtest.h>

#include "platform/common/text.h"

namespace {

TEST(text_test, each_comment_rule_cuts_where_its_files_expect) {
    // Manifests, levels and palettes: any '#'. Sound descriptions and
    // scores: a '#' that begins a word, so notes keep theirs. Input
    // scripts: only a line whose first mark is '#'.
    struct row {
        const char* line;
        const char* any_hash;
        const char* word_hash;
        const char* line_hash;
    };
    const row rows[] = {
        {"a#b c", "a", "a#b c", "a#b c"},
        {"osc C#4 # note", "osc C", "osc C#4 ", "osc C#4 # note"},
        {"  # whole line", "  ", "  ", ""},
        {"\t#tab", "\t", "\t", ""},
        {"5 quit\r", "5 quit", "5 quit", "5 quit"},
        {"x #y\r", "x ", "x ", "x #y"},
        {"", "", "", ""},
    };
    for (const row& r : rows) {
        const std::string text = std::string(r.line) + "\n";
        EXPECT_EQ(text_lines(text, text_comments::any_hash).at(0).text, r.any_hash) << r.line;
        EXPECT_EQ(text_lines(text, text_comments::word_hash).at(0).text, r.word_hash) << r.line;
        EXPECT_EQ(text_lines(text, text_comments::line_hash).at(0).text, r.line_hash) << r.line;
    }
}

TEST(text_test, blank_and_comment_lines_keep_their_numbers) {
    const std::vector<text_line> lines = text_lines("# c\n\nlast", text_comments::any_hash);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].text, "last");
    EXPECT_EQ(lines[2].number, 3u);  // a last line without its newline counts
}

}  // namespace
