// SPDX-License-Identifier: GPL-2.0-or-later
// ./play web PORT: a port that is taken, or no port at all, is told in one
// line before anything is installed or built.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "tests/support/harness.h"
#include "tests/support/process.h"

namespace {

const std::string play = std::string(TAV_SOURCE_DIR) + "/play";

size_t lines(const std::string& s) {
    size_t n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

TEST(play_web, a_port_in_use_is_one_line_and_exit_1) {
    // A port of our own, listening, as another server would hold it.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(fd, 1), 0);
    socklen_t len = sizeof a;
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len), 0);
    const std::string port = std::to_string(ntohs(a.sin_port));

    const process_result r = run_command(shell_quote(play) + " web " + port);
    close(fd);
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_EQ(lines(r.output), 1u) << r.output;
    EXPECT_NE(r.output.find("port " + port + " is in use"), std::string::npos) << r.output;
}

TEST(play_web, what_is_no_port_is_refused) {
    for (const char* arg : {"99999", "http", "0", "80 81"}) {
        const process_result r = run_command(shell_quote(play) + " web " + arg);
        EXPECT_EQ(r.exit_code, 2) << arg << "\n" << r.output;
        EXPECT_EQ(lines(r.output), 1u) << arg << "\n" << r.output;
    }
}

}  // namespace
