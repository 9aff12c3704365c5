#include "platform/sim/script.h"

#include <sstream>

#include "platform/sim/sim.h"
#include "tools/text.h"

namespace {

bool read_number(std::istringstream& in, uint32_t max, uint32_t* out) {
    long long v;
    if (!(in >> v) || v < 0 || v > static_cast<long long>(max)) return false;
    *out = static_cast<uint32_t>(v);
    return true;
}

}  // namespace

bool parse_script(const std::string& text, std::vector<script_event>* out,
                  std::string* error) {
    for (const tool::text_line& line : tool::text_lines(text, tool::comments::line_hash)) {
        if (line.text.find_first_not_of(" \t\r") == std::string::npos) continue;
        const uint32_t number = line.number;
        std::istringstream in(line.text);
        uint32_t pass = 0;
        std::string event;
        auto fail = [&](const std::string& what) {
            *error = "line " + std::to_string(number) + ": " + what;
            return false;
        };
        if (!read_number(in, UINT32_MAX, &pass) || pass == 0) {
            return fail("expected a pass number from 1");
        }
        if (!(in >> event)) return fail("expected an event after the pass");
        plat_msg msg{};
        if (event == "move") {
            uint32_t x = 0, y = 0;
            if (!read_number(in, 0xFFFF, &x) || !read_number(in, 0xFFFF, &y)) {
                return fail("move needs X and Y from 0 to 65535");
            }
            msg = sim_mouse_move(x, y);
        } else if (event == "down") {
            msg = sim_message(WM_LBUTTONDOWN);
        } else if (event == "up") {
            msg = sim_message(WM_LBUTTONUP);
        } else if (event == "rdown") {
            msg = sim_message(WM_RBUTTONDOWN);
        } else if (event == "rup") {
            msg = sim_message(WM_RBUTTONUP);
        } else if (event == "char") {
            uint32_t c = 0;
            if (!read_number(in, 0xFFFF, &c)) return fail("char needs a code");
            msg = sim_message(WM_CHAR, c);
        } else if (event == "quit") {
            msg = sim_message(WM_QUIT);
        } else {
            return fail("unknown event '" + event + "'");
        }
        std::string rest;
        if (in >> rest) return fail("unexpected '" + rest + "' at the end");
        out->push_back(script_event{pass, msg});
    }
    return true;
}
