#pragma once
// Uncompressed pixel rows: 1, 4, 8, 16, 24 and 32 bits a pixel, stored bottom-up or top-down,
// into the image's layout with the top row first.

#include "header.h"

namespace bmp {

// Refuses rows that run past the end of the file before anything is allocated.
Bitmap decodeRows(Source& source, const Header& h, KeptArea area);

} // namespace bmp
