// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/sim/script.h"

#include "platform/sim/sim.h"

void script_post(const script_event& e) {
    if (e.is_key) {
        sim_key_at(e.pass, e.key.name, e.key.character, e.key.mods);
    } else {
        sim_post_at(e.pass, e.msg);
    }
}
