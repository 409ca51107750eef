#pragma once
// Windows bitmaps written field by field, for every kind that invmap's reader takes and for the
// faults it refuses. Independent of the reader: nothing here is shared with tables/.

#include "colour.h"

#include <array>
#include <cstdint>
#include <vector>

namespace testing_support {

using Bytes = std::vector<std::uint8_t>;

// A picture to store: width x height pixels, row by row from the top, 0xFFRRGGBB.
struct Picture {
    int width = 0, height = 0;
    std::vector<Rgb32> pixels;
    Rgb32 at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

struct BmpLayout {
    std::uint32_t headerSize = 40; // 12, 40, 52, 56, 108 or 124
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;        // 0 BI_RGB, 1 RLE8, 2 RLE4, 3 BI_BITFIELDS
    bool topDown = false;                 // rows stored first row first, with a negative height
    std::vector<Rgb32> table;             // the colour table, for 1, 4 and 8 bits
    std::uint32_t coloursUsed = 0;        // biClrUsed as written
    std::array<std::uint32_t, 3> masks{}; // red, green, blue, for BI_BITFIELDS
};

// A whole file: headers, masks (after a 40-byte header), colour table, then `pixelData`.
Bytes bmpFile(const BmpLayout& layout, int width, int height, const Bytes& pixelData);

// The stored rows of `picture` in `layout` (uncompressed): indices into layout.table for up to
// 8 bits, the masks' channels (top bits of each 8-bit channel) for 16 and 32 bits.
Bytes storedRows(const Picture& picture, const BmpLayout& layout);

// `picture` as a complete bitmap file in `layout`, RLE-coded for compression 1 and 2.
Bytes bmpOf(const Picture& picture, const BmpLayout& layout);

// The indices of `picture` in `table`, as RLE8 or RLE4 runs, row by row, bottom row first.
Bytes rleRows(const Picture& picture, const std::vector<Rgb32>& table, bool fourBits);

// The distinct colours of `picture`, in order of first appearance.
std::vector<Rgb32> coloursOf(const Picture& picture);

// The kinds of bitmap the reader takes, each storing `picture` (whose colours are the eight of
// the asymmetric credits) in its own way. `channelBits`: how many bits of each 8-bit channel,
// red, green and blue, the kind keeps.
struct BmpVariant {
    const char* name;
    BmpLayout layout;
    std::array<int, 3> channelBits{8, 8, 8};
    bool monochrome = false; // stores the picture in black and white, for 1 bit a pixel

    Picture stored(const Picture& picture) const;
    Bytes file(const Picture& picture) const { return bmpOf(stored(picture), layout); }
};
std::vector<BmpVariant> readableVariants(const Picture& picture);

// The picture in black and white: its colours alternately, in order of first appearance.
Picture monochromeOf(const Picture& picture);

// Files the reader must refuse as not valid, one for each kind of fault, with the reason it
// gives.
struct RefusedBitmap {
    const char* name;
    Bytes bytes;
    const char* reason;
};
std::vector<RefusedBitmap> refusedBitmaps();

// An RLE8 stream for a one-pixel row: a run that fills it, then `runs` more runs past its end,
// with no end of line.
Bytes runsPastTheRow(std::size_t runs);

} // namespace testing_support
