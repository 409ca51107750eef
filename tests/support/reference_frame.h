#pragma once
// A frame of the effect computed the long way: every pixel on its own, straight from the two
// lookups, with no mirroring and none of the renderer's code. The oracle the renderer and the
// window are checked against.

#include "frame.h"

namespace testing_support {

Frame referenceFrame(const InversionTables& tables, const Palette& texture, std::int32_t counter);

// Each texel's colour names the texel: red = index, so a frame shows which texel each pixel took.
Palette indexPalette();
// The texel pixel (x, y) of a frame drawn with indexPalette() took.
int texelAt(const Frame& frame, int x, int y);

} // namespace testing_support
