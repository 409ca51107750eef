#pragma once
// invmap's reader of credits images: Windows bitmaps by its own code, strict, with no toolkit,
// and a defined colour for every pixel of every file it accepts; and PNGs, known by their
// signature, through libpng (png_image.h says how their pixels are read).
//
// Reads
//   headers      12 bytes (core), 40, 52, 56, 108 and 124; one plane
//   1, 4, 8 bpp  a colour table of 3-byte entries after a core header, 4-byte ones after the
//                others: biClrUsed entries (0 or more than 2^bpp: 2^bpp), as many of them as
//                lie before the pixel data
//   16 bpp       BI_RGB as 5-5-5, BI_BITFIELDS with any contiguous masks (not in a core header)
//   24 bpp
//   32 bpp       BI_RGB with its fourth byte unused, BI_BITFIELDS with any contiguous masks
//                (not in a core header)
//   RLE8, RLE4   with deltas, early end-of-line and early end-of-bitmap
//   rows stored bottom-up or (uncompressed only) top-down
// Defined values
//   a pixel that an RLE file skips takes colour-table entry 0
//   an index past the colour table read reads as black
//   an n-bit channel widens to 8 bits by repeating its bits, so a full channel reads 255
//   a bitmap's alpha is ignored: every pixel is opaque
// Time grows with the file and the image alone: RLE runs past a row's end cost nothing more.
// Reports how the file stores a pixel (PixelFormat), whatever layout keeps it: so that what the
// file cannot hold, such as 0xAA in a 5-bit channel, can be told.
// Refuses, as "Bitmap image is not valid: " and the reason:
//   a wrong magic                          it does not start with the bitmap signature "BM"
//   a header cut short                     the header is cut short
//   an unknown header size                 the header is of a size the reader does not know
//   planes other than 1                    the number of planes is not 1
//   an unknown depth, 16 or 32 in a core   the number of bits a pixel is not one the reader takes
//   an unknown compression                 the compression is of a kind the reader does not know
//   BI_BITFIELDS other than at 16 or 32,   the compression is not allowed at this number of bits
//     RLE8 other than at 8, RLE4 at 4        a pixel
//   empty, broken, overlapping masks, or   the colour masks are empty, broken, overlapping or
//     masks beyond the pixel               wider than a pixel
//   masks past the end of the file         the colour masks run past the end of the file
//   zero or negative width, zero height    the width or the height is zero, or the width negative
//   top-down RLE                           RLE data cannot be stored top-down
//   a pixel offset inside the headers      the pixel data starts inside the headers
//     or masks
//   a colour table past the end            the colour table runs past the end of the file
//   uncompressed rows past the end         the rows run past the end of the file
//   an RLE stream that ends before its     the RLE data ends before the end-of-bitmap mark
//     end-of-bitmap mark or last row
// Images wider or higher than MaxBitmapSide are "Bitmap image is too large (W × H)", refused
// before their pixels are allocated.
// Only the top-left corner that invmap uses is kept, KeptWidth × KeptHeight (Image2 shows it,
// and the texture's samples lie in it): an image of any size costs about what its corner does.
// The whole file is still checked as before, every refusal the same; uncompressed rows below the
// corner are not read, and an RLE stream or a PNG is decoded to its end, its pixels outside the
// corner passed over. The largest allocation a file can cause is a PNG's rows of the corner at
// the largest width, with alpha, 10 MiB.

#include "file_error.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>

constexpr int MaxBitmapSide = 8192;
// The corner of a credits image that is kept: what Image2 shows, holding every sample point.
constexpr int KeptWidth = 448, KeptHeight = 320;
// How much of an image the reader keeps, from its top-left corner: the credits image's corner,
// or all of an image every pixel of which is looked at.
struct KeptArea {
    int width = KeptWidth, height = KeptHeight;
};
constexpr KeptArea WholeImage{MaxBitmapSide, MaxBitmapSide};

// An opaque pixel of a decoded bitmap as 0xFFRRGGBB: blue in the lowest byte, the top byte
// always 0xFF. It is also the layout of the window toolkit's 32-bit RGB images.
using Rgb32 = std::uint32_t;

// How the file stores a pixel's colour, so that what it cannot hold can be told: a colour table
// of 8-bit colours (1 to 8 bits a pixel, a PNG's palette), red, green and blue channels of so many
// bits each, or grey levels alone.
struct PixelFormat {
    enum class Kind { Indexed, Direct, Grey };
    Kind kind = Kind::Direct;
    int bitsPerPixel = 24; // as the file stores a pixel, alpha included
    // Red, green and blue: the bits a channel holds in the file (Grey: the grey level's bits on
    // all three; Indexed: the table's 8). A channel of n < 8 bits widens by repeating its bits.
    std::array<int, 3> channelBits{8, 8, 8};
};

// A decoded bitmap's kept corner, stored the way it is cheapest to read: as 8-bit indices into a
// table of 256 colours (files of 1, 4 and 8 bits a pixel, and RLE), or as 24-bit blue, green,
// red (all others). Rows run from the top row as displayed, each `stride` bytes, a multiple of
// 4: the layout of the window toolkit's indexed and BGR images, which can show it without a
// copy.
struct Bitmap {
    enum class Layout { Indexed8, Bgr24 };

    int width = 0; // the image's own size; 0 with height 0: no image
    int height = 0;
    Layout layout = Layout::Bgr24;
    std::size_t stride = 0;
    std::unique_ptr<std::uint8_t[]> bytes;
    std::array<Rgb32, 256> colours{}; // Indexed8: each index's colour, black past the file's table
    KeptArea kept;
    // A PNG's alpha over the kept corner, keptWidth() bytes a row; null where every pixel is
    // opaque. The colours never depend on it: it is kept only so that the artist can be told.
    std::unique_ptr<std::uint8_t[]> alpha;
    PixelFormat format; // the file's, whatever the layout kept

    bool empty() const { return width == 0; }
    // The corner kept: the whole image where it is no larger.
    int keptWidth() const { return width < kept.width ? width : kept.width; }
    int keptHeight() const { return height < kept.height ? height : kept.height; }
    // Whether (x, y) lies in the image; at() reads the pixels of the kept corner.
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    const std::uint8_t* row(int y) const {
        return bytes.get() + static_cast<std::size_t>(y) * stride;
    }
    // The kept pixel's colour, opaque: 0xFFRRGGBB.
    Rgb32 at(int x, int y) const {
        const std::uint8_t* p = row(y);
        if (layout == Layout::Indexed8)
            return colours[p[x]];
        p += 3 * static_cast<std::size_t>(x);
        return 0xFF000000 | static_cast<Rgb32>(p[2]) << 16 | static_cast<Rgb32>(p[1]) << 8 | p[0];
    }
    // The kept pixel's alpha as the file stores it, 255 opaque.
    std::uint8_t alphaAt(int x, int y) const {
        return alpha ? alpha[static_cast<std::size_t>(y) * keptWidth() + x] : 255;
    }
};

// The content is not a bitmap that the reader takes; what() is the reason, without a file name.
class BitmapError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a bitmap or a PNG from a regular file. Throws FileError naming `file`: the system's
// reason when it cannot be opened or read, "Not a regular file" (it is never read), or the
// BitmapError's.
// Reads only what the bitmap needs, so data after it costs nothing.
// Keeps `kept` of it.
Bitmap readBitmap(const std::filesystem::path& file, KeptArea kept = {});

// The same from bytes in memory; throws BitmapError.
Bitmap decodeBitmap(std::span<const std::uint8_t> bytes, KeptArea kept = {});
