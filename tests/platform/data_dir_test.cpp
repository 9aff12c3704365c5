// SPDX-License-Identifier: GPL-2.0-or-later
// Which folder the game starts in: the first of the current folder,
// TAV_DATA_DIR, the executable's folder and the install's data folder that
// holds nur.rhf.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/common/data_dir.h"
#include "tests/support/harness.h"

namespace {

namespace fs = std::filesystem;

class data_dir_test : public game_test {
protected:
    // Folders under the test's own: the current one, the data folder that
    // TAV_DATA_DIR names, an install's games/ and its share/games/tav/.
    std::string make(const std::string& name, bool with_archive) {
        const fs::path p = fs::path(folder) / name;
        fs::create_directories(p);
        if (with_archive) std::ofstream(p / "nur.rhf") << "x";
        return p.string();
    }
};

TEST_F(data_dir_test, the_first_place_that_holds_the_archive_wins) {
    struct row {
        const char* what;
        bool current, env, exe, installed;  // which of them hold nur.rhf
        const char* picked;                 // "" for none
    };
    const row rows[] = {
        {"all of them: the current folder", true, true, true, true, "cur"},
        {"not the current folder", false, true, true, true, "data"},
        {"only the executable's folder and the install", false, false, true, true, "games"},
        {"only the install's data folder", false, false, false, true, "games/../share/games/tav"},
        {"none", false, false, false, false, ""},
    };
    for (const row& r : rows) {
        fs::remove_all(fs::path(folder) / "cur");
        fs::remove_all(fs::path(folder) / "data");
        fs::remove_all(fs::path(folder) / "games");
        fs::remove_all(fs::path(folder) / "share");
        data_dir_places p;
        p.current = make("cur", r.current);
        p.env = make("data", r.env);
        p.exe_folder = make("games", r.exe);
        make("share/games/tav", r.installed);
        p.installed = "../share/games/tav";
        const std::string want = *r.picked ? (fs::path(folder) / r.picked).string() : "";
        EXPECT_EQ(data_dir_find(p), want) << r.what;
    }
}

// An unset TAV_DATA_DIR and an unknown executable folder are skipped; a
// folder named nur.rhf is no archive.
TEST_F(data_dir_test, missing_places_are_skipped) {
    data_dir_places p;
    p.current = make("cur", false);
    fs::create_directories(fs::path(p.current) / "nur.rhf");
    p.installed = "../share/games/tav";  // relative to no folder: nowhere
    EXPECT_EQ(data_dir_find(p), "");
    p.installed = make("abs", true);  // an absolute data folder stands alone
    EXPECT_EQ(data_dir_find(p), p.installed);
}

// TAV_DATA_DIR through a link and `..`: the file system takes `..` from the
// link's target, and that folder, the one checked, is the one found; its
// lexical clean-up would be another folder, with another archive.
TEST_F(data_dir_test, a_folder_through_a_link_and_dot_dot_is_the_one_checked) {
    make("real/deep", false);
    const std::string real = make("real", true);
    make("", true);  // the decoy, where the lexical form of link/.. leads
    fs::create_directory_symlink(fs::path(real) / "deep", fs::path(folder) / "link");
    data_dir_places p;
    p.current = make("cur", false);
    p.env = (fs::path(folder) / "link" / "..").string();
    EXPECT_EQ(data_dir_find(p), p.env);
    EXPECT_TRUE(fs::equivalent(fs::path(data_dir_find(p)) / "nur.rhf", fs::path(real) / "nur.rhf"));
}

// An archive that cannot be opened is passed over for a readable one
// later in the list. Root reads any file, so there the search runs in a
// child process as the user nobody.
TEST_F(data_dir_test, an_archive_that_cannot_be_read_is_passed_over) {
    data_dir_places p;
    p.current = make("cur", true);
    p.env = make("data", true);
    fs::permissions(fs::path(p.current) / "nur.rhf", fs::perms::none);
    const std::string want = p.env;
    if (geteuid() != 0) {
        EXPECT_EQ(data_dir_find(p), want);
        return;
    }
    // nobody must reach the folders: the test's own is root's alone.
    fs::permissions(folder, fs::perms::others_exec, fs::perm_options::add);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        if (access((fs::path(want) / "nur.rhf").c_str(), R_OK) != 0) _exit(3);
        _exit(data_dir_find(p) == want ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "cannot become the user nobody";
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "the user nobody cannot reach the test's folder";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the unreadable archive was chosen";
}

// The back-end's call changes the current folder, and stays put where no
// folder holds the archive, so that the game reports it as always.
TEST_F(data_dir_test, entering_changes_to_the_folder_found) {
    const std::string games = make("games", false);
    const std::string data = make("share/games/tav", true);
    const std::string elsewhere = make("elsewhere", false);
    fs::current_path(elsewhere);
    unsetenv("TAV_DATA_DIR");
    data_dir_enter(games, "../share/games/tav");
    EXPECT_TRUE(fs::equivalent(fs::current_path(), data));

    fs::current_path(elsewhere);
    setenv("TAV_DATA_DIR", (fs::path(folder) / "nowhere").c_str(), 1);
    data_dir_enter(games, "../nothing/here");
    unsetenv("TAV_DATA_DIR");
    EXPECT_EQ(fs::current_path(), fs::path(elsewhere));
}

}  // namespace
