// SPDX-License-Identifier: GPL-2.0-or-later
// The tile map renderer.
#pragma once

// Called first in every frame: paints both layers into v_screen.
void map_draw();
