// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/common/replay_checks.h"

#include <cstdio>
#include <map>
#include <sstream>

#include "platform/common/stdio_file.h"

#ifndef TAV_VERSION
#define TAV_VERSION "unknown"
#endif

namespace {

const char* const DATA_FILES[] = {"nur.rhf", "output.vrk"};

// FNV-1a over the whole file: the same on every system, and enough to tell
// one build of the content from another (a check of identity, not of
// integrity).
std::string short_hash(const char* name) {
    std::FILE* f = stdio_file_open(name);
    if (!f) return "none";
    uint32_t h = 2166136261u;
    unsigned char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        for (size_t i = 0; i < n; ++i) h = (h ^ chunk[i]) * 16777619u;
    }
    std::fclose(f);
    char text[16];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(h));
    return text;
}

// "nur.rhf 1a2b3c4d output.vrk 5e6f7a8b" as file -> hash.
std::map<std::string, std::string> data_hashes(const std::string& words) {
    std::map<std::string, std::string> out;
    std::istringstream in(words);
    std::string name, hash;
    while (in >> name >> hash) out[name] = hash;
    return out;
}

struct checks_state {
    std::map<uint32_t, uint64_t> expected;
    replay_desync desync;
    uint32_t passed = 0;
};
checks_state checks;

}  // namespace

std::string replay_data_line() {
    std::string line = "# data";
    for (const char* name : DATA_FILES) line += std::string(" ") + name + " " + short_hash(name);
    return line + "\n";
}

std::string replay_difference(const script& recording, const std::string& path,
                              const char* program) {
    std::string what;
    if (!recording.version.empty() && recording.version != TAV_VERSION) {
        what = "by TAV " + script_shown(recording.version);
    }
    if (!recording.data.empty()) {
        const auto then = data_hashes(recording.data);
        std::string here_line = replay_data_line();
        const auto now = data_hashes(here_line.substr(7));  // after "# data "
        std::string files;
        for (const char* name : DATA_FILES) {
            const auto was = then.find(name);
            if (was != then.end() && was->second != now.at(name)) {
                files += std::string(files.empty() ? "" : " and ") + name;
            }
        }
        if (!files.empty()) {
            what += std::string(what.empty() ? "" : " ") + "with another " + files;
        }
    }
    if (what.empty()) return "";
    return std::string(program) + ": " + path + " was recorded " + what + "; this is TAV " +
           TAV_VERSION + " with the data here, so the game may play otherwise";
}

void replay_checks_reset() { checks = checks_state{}; }

void replay_expect_check(uint32_t pass, uint64_t hash) { checks.expected[pass] = hash; }

int32_t replay_verify(uint32_t pass, uint64_t (*checkpoint)()) {
    const auto found = checks.expected.find(pass);
    if (found == checks.expected.end()) return 0;
    const uint64_t got = checkpoint();
    if (got == found->second) {
        ++checks.passed;
        return 1;
    }
    if (checks.desync.pass == 0) checks.desync = replay_desync{pass, found->second, got};
    return -1;
}

const replay_desync& replay_first_desync() { return checks.desync; }
uint32_t replay_checks_passed() { return checks.passed; }
uint32_t replay_checks_expected() { return static_cast<uint32_t>(checks.expected.size()); }

std::string replay_desync_line(const replay_desync& d) {
    char line[96];
    std::snprintf(line, sizeof line, "desync at pass %u: expected %016llx got %016llx",
                  static_cast<unsigned>(d.pass), static_cast<unsigned long long>(d.expected),
                  static_cast<unsigned long long>(d.got));
    return line;
}
