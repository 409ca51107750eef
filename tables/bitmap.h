#pragma once
// invmap's reader of Windows bitmaps: strict, with no toolkit, and a defined colour for every
// pixel of every file it accepts.
//
// Reads
//   headers      12 bytes (core), 40, 52, 56, 108 and 124
//   1, 4, 8 bpp  a colour table of 3-byte entries after a core header, 4-byte ones after the
//                others; biClrUsed entries (0: 2^bpp), those beyond 2^bpp ignored
//   16 bpp       BI_RGB as 5-5-5, BI_BITFIELDS with any contiguous masks
//   24 bpp
//   32 bpp       BI_RGB with its fourth byte unused, BI_BITFIELDS with any contiguous masks
//   RLE8, RLE4   with deltas, early end-of-line and early end-of-bitmap
//   rows stored bottom-up or (uncompressed only) top-down
// Defined values
//   a pixel that an RLE file skips takes colour-table entry 0
//   an index past the colour table reads as black
//   an n-bit channel widens to 8 bits by repeating its bits, so a full channel reads 255
//   alpha is ignored: every pixel is opaque
// Refuses, as "Bitmap image is not valid": a wrong magic; a header cut short; an unknown header
// size, compression or depth; BI_BITFIELDS at a depth other than 16 or 32, RLE8 other than at 8
// and RLE4 other than at 4; empty, broken or overlapping masks, or masks beyond the pixel; zero
// or negative width, zero height; top-down RLE; a colour table, masks, uncompressed rows or an
// RLE stream that run past the end of the file. Images wider or higher than MaxBitmapSide are
// "Bitmap image is too large (W × H)", refused before their pixels are allocated.

#include "colour.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>

constexpr int MaxBitmapSide = 8192;

// A decoded bitmap, kept the way it is cheapest to read: as 8-bit indices into a table of 256
// colours (files of 1, 4 and 8 bits a pixel, and RLE), or as 24-bit blue, green, red (all
// others). Rows run from the top row as displayed, each `stride` bytes, a multiple of 4: the
// layout of the window toolkit's indexed and BGR images, which can show it without a copy.
struct Bitmap {
    enum class Layout { Indexed8, Bgr24 };

    int width = 0; // 0 with height 0: no image
    int height = 0;
    Layout layout = Layout::Bgr24;
    std::size_t stride = 0;
    std::unique_ptr<std::uint8_t[]> bytes;
    std::array<Rgb32, 256> colours{}; // Indexed8: each index's colour, black past the file's table

    bool empty() const { return width == 0; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    const std::uint8_t* row(int y) const {
        return bytes.get() + static_cast<std::size_t>(y) * stride;
    }
    // The pixel's colour, opaque: 0xFFRRGGBB.
    Rgb32 at(int x, int y) const {
        const std::uint8_t* p = row(y);
        if (layout == Layout::Indexed8)
            return colours[p[x]];
        p += 3 * static_cast<std::size_t>(x);
        return 0xFF000000 | static_cast<Rgb32>(p[2]) << 16 | static_cast<Rgb32>(p[1]) << 8 | p[0];
    }
};

// The content is not a bitmap that the reader takes; what() is the reason, without a file name.
class BitmapError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a bitmap from a regular file. Throws FileError naming `file`: the system's reason when
// it cannot be opened or read, "Not a regular file" (it is never read), or the BitmapError's.
// Reads only what the bitmap needs, so data after it costs nothing.
Bitmap readBitmap(const std::filesystem::path& file);

// The same from bytes in memory; throws BitmapError.
Bitmap decodeBitmap(std::span<const std::uint8_t> bytes);
