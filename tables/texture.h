#pragma once
// The effect's 8 x 8 texture, taken from the credits image, and its colour codes.
//
//   Palette[i][j]      colour of credits pixel (x = 8j, y = 8i), y = 0 the top row shown
//   ColourCodes[i][j]  1..5 for the five colours the target can draw, 0 for any other
//   texel index t      entry [t / 8][t % 8]
//
// File "tex", the pixel-pair table: 128 rows x 256 bytes, byte at k * 256 + l is
// code(k mod 64) * 8 + code(l mod 64), so every byte is 0..45.

#include "bitmap.h"
#include "colour.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

constexpr int TextureSize = 8;
constexpr int SampleSpacing = 8; // credits pixels between two texture samples
constexpr const char* PixelPairFileName = "tex";
constexpr int PixelPairRows = 128;
constexpr int PixelPairCols = 256;

using Palette = std::array<std::array<TColor, TextureSize>, TextureSize>;
using ColourCodes = std::array<std::array<std::uint8_t, TextureSize>, TextureSize>;

// Entry `t` of an 8 x 8 texel table: row t / 8, column t mod 8.
template <typename Table> constexpr auto& texel(Table& table, int t) {
    return table[t / TextureSize][t % TextureSize];
}

struct CodedColour {
    TColor colour;
    std::uint8_t code;
};
constexpr std::array<CodedColour, 5> CodedColours{{
    {0x000000, 1}, // black
    {0x5500AA, 2}, // red 170, green 0, blue 85
    {0x5555AA, 3}, // red 170, green 85, blue 85
    {0xAAAAFF, 4}, // red 255, green 170, blue 170
    {0xFFFFFF, 5}, // white
}};

// Recorded for a sample point beyond a small image: no coded colour, so it codes as 0,
// and magenta in the preview, where it stands out as "no pixel here".
constexpr TColor OutsideImageColour = 0xFF00FF;

void sampleTexturePalette(const Bitmap& credits, Palette& palette);
void deriveColourCodes(const Palette& palette, ColourCodes& codes);
std::uint8_t colourCode(TColor colour);

// "#RRGGBB", the colour as paint programs write it.
std::string colourText(TColor colour);
// The code of the target colour nearest `colour` (least sum of squared channel differences; of
// two as near, the lower code): what the texel was likely meant to be.
std::uint8_t nearestCode(TColor colour);

// One texel's sample point as a paint program shows it: pixel (x, y) of the credits image, (0,0)
// the top-left.
struct SamplePoint {
    int x = 0, y = 0;
    TColor colour = 0;        // as sampled: OutsideImageColour beyond the image
    std::uint8_t code = 0;    // its code, 1..5, 0 for any other colour
    bool inImage = false;     // whether the point lies in the image
    std::uint8_t alpha = 255; // as the file stores it, though the texture drops it
    bool blockMixed = false;  // its block of 8 x 8 pixels, from the point on, not one colour
};
// What the mixed texel blocks most likely come from, where their pattern shows it.
enum class BlockCause { None, OnePixelATexel, Shifted, SoftEdges };
struct BlockCheck {
    int mixed = 0; // texel blocks not of one colour
    BlockCause cause = BlockCause::None;
    int dx = 0, dy = 0; // Shifted: by how much the drawing lies off its place, -3..4 each
};
// What the texture check looks at: the image's size and each texel's sample point, texel order.
struct TextureSamples {
    int imageWidth = 0, imageHeight = 0;
    std::array<SamplePoint, TextureSize * TextureSize> points{};
    PixelFormat format; // the file's
    BlockCheck blocks;
};
TextureSamples textureSamples(const Bitmap& credits);

// One point as the texture view names it: "(24,8) #FEFEFE, code 0, nearest #FFFFFF", with
// ", alpha 64" where it is not opaque and ", block mixed" where its block is not one colour;
// "(8,0) beyond the image, code 0" where it lies beyond.
std::string samplePointText(const SamplePoint& point);

// What the artist is told, one sentence each, none where every texel is a target colour and
// every block one colour, the causes first:
//   sample points beyond a small image  "The image is 8 × 8 pixels, and 63 of the 64 sample
//                                        points lie beyond it and code 0: the texture is read
//                                        from every eighth pixel, (0,0) to (56,56), of an image
//                                        at least 57 × 57"
//   the file's limits, the mixed blocks (texture_check.h)
//   colours the target does not draw    "2 of the 64 texels are none of the five target colours
//                                        and code 0: (0,0) #AB0055, nearest #AA0055; (24,8) ..."
//   points not opaque                   "64 of the 64 sample points are not opaque, and their
//                                        alpha is dropped: (0,0) #000000 at alpha 0; ..."
// Each lists the first 8 points, row by row from the top, then "and N more".
std::vector<std::string> textureNotes(const TextureSamples& samples);

// The texture as the target draws it: each texel in the colour of its code in "tex", code 0 in
// `codeZero`, a colour the artist can tell from the five.
Palette targetColours(const Palette& palette, TColor codeZero);
// What the previews drawn in the target's colours show for code 0: magenta.
constexpr TColor CodeZeroColour = 0xFF00FF;

// Throws FileError; the bytes written before a failure stay in the file.
void writePixelPairFile(const ColourCodes& codes, const std::filesystem::path& file);
