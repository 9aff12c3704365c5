// SPDX-License-Identifier: GPL-2.0-or-later
// The proportional font's sheet: glyphs for the codes 32 to 126, gold above
// and fire below, with a dark shadow to the right and below for reading
// over any ground.
#pragma once

#include "tools/hpx.h"

namespace art {

tool::image8 make_font_sheet();

}  // namespace art
