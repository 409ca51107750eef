/*
 * Turns a broken rule into a thrown BitmapError: the decoders hand a constant from `why` to
 * refuse(), and Source::readExactly passes on its caller's reason when a read comes up short.
 */
#pragma once
// Why the reader refuses a file: every refusal names the rule the file breaks, after the one
// text all refusals share ("Bitmap image is not valid: ").

#include "bitmap.h"

#include <string>

namespace bmp {

// Does not return, so callers use the pointer from Stream::take straight after the null check.
[[noreturn]] inline void refuse(const char* reason) {
    throw BitmapError(std::string("Bitmap image is not valid: ") + reason);
}

namespace why {
constexpr const char* Magic = "it does not start with the bitmap signature \"BM\"";
constexpr const char* HeaderCut = "the header is cut short";
constexpr const char* HeaderSize = "the header is of a size the reader does not know";
constexpr const char* Planes = "the number of planes is not 1";
constexpr const char* Compression = "the compression is of a kind the reader does not know";
constexpr const char* Depth = "the number of bits a pixel is not one the reader takes";
constexpr const char* CompressionDepth =
    "the compression is not allowed at this number of bits a pixel";
constexpr const char* Masks =
    "the colour masks are empty, broken, overlapping or wider than a pixel";
constexpr const char* MasksCut = "the colour masks run past the end of the file";
constexpr const char* Size = "the width or the height is zero, or the width negative";
constexpr const char* TopDownRle = "RLE data cannot be stored top-down";
constexpr const char* PixelOffset = "the pixel data starts inside the headers";
constexpr const char* TableCut = "the colour table runs past the end of the file";
// Judged from the source's size before any row is read, padding included: 3 pixels of 24 bits take
// 12 bytes a row, not 9.
constexpr const char* RowsCut = "the rows run past the end of the file";
// A stream that passes the last row without the mark is not refused, since decoding stops there.
constexpr const char* RleCut = "the RLE data ends before the end-of-bitmap mark";
// decodeRows has by then found that the rows fit the source's size, so a short read means fewer
// bytes than that size promised.
constexpr const char* Shrank = "the file was cut short while it was read";
} // namespace why

} // namespace bmp
