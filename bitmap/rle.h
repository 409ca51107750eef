#pragma once
// RLE8 and RLE4 streams, with deltas, early end-of-line and early end-of-bitmap. Pixels the
// stream skips take colour-table entry 0; a run past a row's end draws nothing and costs nothing.

#include "header.h"

namespace bmp {

// Runs until end-of-bitmap or past the last row; a stream that ends before either is cut short.
Bitmap decodeRle(Source& source, const Header& h, KeptArea kept);

} // namespace bmp
