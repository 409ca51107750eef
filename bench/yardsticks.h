#pragma once
// The tight forms of invmap's own work, the limits its code is measured against: each gives
// byte for byte what the product gives, written for speed alone, with none of the product's
// structure. They live here and never in the product.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace yardstick {

using MapBytes = std::array<std::uint8_t, 144 * 224>; // V * 8 + U, row by row

// The map bytes straight from one quadrant of the grid, mirrored.
void inversionMapBytes(MapBytes& map);

// The map bytes with each row's columns reversed, so that the frame's second lookup reads
// forwards.
void reverseRows(const MapBytes& map, MapBytes& reversed);

// One 160 x 65 frame as 24-bit scanlines, the tightest form known: both lookups read forwards
// as bytes (the second in the reversed rows), the row's texels summed in one vectorised loop,
// every pixel stored in one 4-byte write. `colours`: red, green, blue of each texel.
void frame(const MapBytes& map, const MapBytes& reversed,
           const std::array<std::uint8_t, 64 * 3>& colours, int v10, int u10, int scroll,
           std::uint8_t* out);

// RLE8 indices into `out` (width x height, top row first, no padding), for a stream without
// deltas, written to end each row with an end-of-line code and the image with end-of-bitmap.
void rle8(std::span<const std::uint8_t> stream, int width, int height, std::uint8_t* out);

// One GIF image's LZW-coded pixel data as giflib codes it, in the plainest tight form: the code
// table indexed directly by code and pixel, a row of 2^size entries for each of the 4096 codes,
// where size is the GIF's minimum code size (16-bit entries: 32 KiB at size 2, 512 KiB at 6).
// A code's row is cleared as the code is made, so that starting the table afresh clears only
// the rows of the single pixels; the codes are packed straight into 255-byte sub-blocks.
// `table` is kept from image to image.
struct LzwTable {
    std::vector<std::uint16_t> codes; // [code << size | pixel]: the longer string's code, or 0
};
void lzw(std::span<const std::uint8_t> pixels, int colourBits, LzwTable& table,
         std::vector<std::uint8_t>& out);

} // namespace yardstick
