// SPDX-License-Identifier: GPL-2.0-or-later
// What the pieces of platform/common/ that implement platform/platform.h
// tell each other.
#pragma once

// Called by plat_dd_create: true once plat_create_window has made the window.
bool window_is_open();
// Called by plat_exit_process: no tick runs once it has returned.
void timer_services_stop();
