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

// The page's server answers a request it cannot serve with an HTTP error,
// and goes on serving: a NUL byte in the path once gave a traceback and no
// answer at all.
// In a folder of its own, for the page and the server's log.
class serve_web_test : public game_test {};

TEST_F(serve_web_test, the_server_answers_a_nul_byte_in_the_path_with_400) {
    // A free port: taken, told, and let go again for the server.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len), 0);
    close(fd);
    const std::string port = std::to_string(ntohs(a.sin_port));
    const std::string script =
        "mkdir -p page && echo hello > page/index.html && "
        "{ " + shell_quote(std::string(TAV_SOURCE_DIR) + "/scripts/serve-web") + " page " + port +
        " > server.log 2>&1 & } && pid=$! && "
        "for i in $(seq 200); do grep -q 'open http' server.log && break; sleep 0.05; done && "
        "python3 -c '\n"
        "import http.client\n"
        "for path in (\"/%00\", \"/index.html%00.png\", \"/index.html\"):\n"
        "    c = http.client.HTTPConnection(\"127.0.0.1\", " + port + ", timeout=10)\n"
        "    c.request(\"GET\", path)\n"
        "    print(path, c.getresponse().status)\n"
        "'; kill $pid; wait $pid; grep -c Traceback server.log";
    const process_result r = run_command("bash -c " + shell_quote(script));
    EXPECT_EQ(r.output, "/%00 400\n/index.html%00.png 400\n/index.html 200\n0\n");
}

}  // namespace
