// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/common/queue.h"

#include <deque>

namespace {
std::deque<plat_msg> pending;
}

void queue_post(const plat_msg& msg) {
    if (msg.message == WM_MOUSEMOVE) {
        for (plat_msg& m : pending) {
            if (m.message == WM_MOUSEMOVE) {
                m = msg;
                return;
            }
        }
    }
    pending.push_back(msg);
}

bool queue_take(plat_msg* out) {
    if (pending.empty()) return false;
    *out = pending.front();
    pending.pop_front();
    return true;
}

void queue_clear() { pending.clear(); }

uint32_t queue_length() { return static_cast<uint32_t>(pending.size()); }
