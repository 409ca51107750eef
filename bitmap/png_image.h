#pragma once
// PNG credits images, through libpng: palette, grey, RGB and their alpha forms, at any bit
// depth, interlaced or not. A pixel's colour is its stored red, green and blue: a palette entry,
// a grey level on all three channels, alpha dropped (not composited), 16-bit channels reduced to
// 8 by the PNG rule (round(v * 255 / 65535)), and no gamma applied. An image with alpha (its own
// channel or a tRNS chunk) keeps it beside the colours, in Bitmap::alpha.

#include "source.h"

#include <cstddef>
#include <cstdint>

namespace bmp {

// Whether `start` (its first 8 bytes) is a PNG file's signature.
bool hasPngSignature(const std::uint8_t* start, std::size_t n);

// Throws BitmapError: "PNG image is not valid: " and libpng's reason, or "PNG image is too large
// (W × H)" before the pixels are allocated.
Bitmap decodePng(Source& source, KeptArea area);

} // namespace bmp
