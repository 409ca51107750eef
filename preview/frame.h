#pragma once
// One frame of the effect, 160 x 65 pixels, 24 bits per pixel.
//
// Pixel (x, y) adds two lookups into the inversion tables, (v10 + y, u10 + x) and
// (v20 - y, u20 - x), and scrolls the texture back one row per frame:
//   texel = (map1 + map2 - 8 * (counter mod 8)) mod 64
// The two lookup centres swing with the counter and lie point-symmetric about the frame's
// centre, so pixel (159 - x, 64 - y) shows the same texel as pixel (x, y).

#include "inversion.h"
#include "texture.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

constexpr int FrameWidth = 160;
constexpr int FrameHeight = 65;

struct FrameOffsets {
    int v10; // first row of the first lookup, 8..71
    int u10; // first column of the first lookup, 1..62
    int v20; // start row of the second, reversed lookup, always v10 + 64
    int u20; // start column of the second lookup, always u10 + 159
};

// A pixel as the frame stores it: red, green, blue, one byte each.
struct Rgb {
    std::uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};
static_assert(sizeof(Rgb) == 3, "one pixel of a 24-bit scanline");

// The frame's pixels, row by row from the top: 24-bit scanlines of 480 bytes, no padding.
struct Frame {
    static constexpr int BytesPerLine = FrameWidth * 3;
    std::array<std::array<Rgb, FrameWidth>, FrameHeight> rows;

    const Rgb& at(int x, int y) const { return rows[y][x]; }
    const std::uint8_t* bytes() const { return &rows[0][0].r; }
    bool operator==(const Frame&) const = default;
};
static_assert(sizeof(Frame) == Frame::BytesPerLine * FrameHeight, "scanlines without padding");

// The counter is a 32-bit signed integer that wraps from 2^31 - 1 to -2^31: `frames` on from
// `counter` (back, where negative), modulo 2^32.
constexpr std::int32_t advancedCounter(std::int32_t counter, std::int64_t frames) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) +
                                     static_cast<std::uint32_t>(frames));
}
constexpr std::int32_t nextFrameCounter(std::int32_t counter) {
    return advancedCounter(counter, 1);
}
// counter mod 8, non-negative also after the wrap (2^32 is a multiple of 8).
constexpr int scrollRow(std::int32_t counter) {
    return static_cast<int>(static_cast<std::uint32_t>(counter) & 7u);
}

FrameOffsets frameOffsets(std::int32_t counter);
std::string offsetsLine(const FrameOffsets& offsets); // "v10=8, u10=1, v20=72, u20=160"

// The inversion tables as the frame reads them, derived once from them: each cell's map byte,
// row by row, and each row again with its columns reversed, so that both lookups of a frame row
// read forwards, a byte a pixel.
//   forward[r][c]   map byte of cell (r, c)
//   reversed[r][c]  map byte of cell (r, 223 - c)
struct FrameTables {
    std::array<std::array<std::uint8_t, MapCols>, MapRows> forward;
    std::array<std::array<std::uint8_t, MapCols>, MapRows> reversed;
};
void deriveFrameTables(const InversionTables& tables, FrameTables& derived);

// Where pixel (x, y) of frame `counter` comes from: the two map cells it reads, (r1, c1) =
// (v10 + y, u10 + x) and (r2, c2) = (v20 - y, u20 - x), their map bytes, and the texel they give,
// (m1 + m2 - 8 * (counter mod 8)) mod 64. A mirrored pixel reads the same two cells as its
// point reflection, the lookups swapped, so the same numbers hold for every pixel.
struct PixelSource {
    int x, y;
    int r1, c1, m1;
    int r2, c2, m2;
    int texel;
};
PixelSource pixelSource(const FrameTables& tables, std::int32_t counter, int x, int y);
// "pixel (12, 30): map (38, 13) = 20, map (42, 148) = 4, texel 24 (row 3, column 0), #AA0055,
// code 2": the pixel's source with its texel's colour in `texture` and that colour's code; a
// pixel of the columns copied from the point reflection says so: "pixel (30, 0), mirrored from
// (129, 64): ...".
std::string pixelLine(const PixelSource& source, const Palette& texture);

// The frame as the target draws it: the columns with bit 1 clear are computed, the others
// copied from their point reflection. `texture` is the 8 x 8 frame texture.
Frame renderFrame(const FrameTables& tables, const Palette& texture, std::int32_t counter);
// The same, deriving the frame tables first: for a single frame.
Frame renderFrame(const InversionTables& tables, const Palette& texture, std::int32_t counter);

// The frame as a window's 32-bit picture holds it, so that a player draws it without converting:
// a word 0xFFRRGGBB a pixel, row by row from the top, FrameWidth words a row, the pixels of
// renderFrame.
using FrameWords = std::span<std::uint32_t, FrameWidth * FrameHeight>;
void renderFrameWords(const FrameTables& tables, const Palette& texture, std::int32_t counter,
                      FrameWords words);
// Rows [first, first + rows) of those words enlarged `zoom` times (1 or more), each pixel a
// zoom x zoom block, into the (FrameWidth * zoom) x (rows * zoom) words at `zoomed`, whose rows
// lie `zoomedStride` words apart.
struct FrameRows {
    int first, count;
};
void zoomFrameWords(std::span<const std::uint32_t, FrameWidth * FrameHeight> words, FrameRows rows,
                    int zoom, std::uint32_t* zoomed, std::ptrdiff_t zoomedStride);
