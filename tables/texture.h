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

// A texel whose colour is none of the five the target draws, so that it codes 0 in "tex":
// column x and row y of the texture, (0,0) the top-left.
struct OffTargetTexel {
    int x, y;
    TColor colour;
};
// "#RRGGBB", the colour as paint programs write it.
std::string colourText(TColor colour);

// Those of `palette`, row by row from the top.
std::vector<OffTargetTexel> offTargetTexels(const Palette& palette);
// What the artist is told of them: "3 of the 64 texels are none of the five target colours and
// code 0: (0,0) #AB0055, (3,1) #FEFEFE, (7,7) #000001", the first 8 listed, then "and N more".
// Empty where every texel is one of the five.
std::string offTargetNote(const Palette& palette);

// The texture as the target draws it: each texel in the colour of its code in "tex", code 0 in
// `codeZero`, a colour the artist can tell from the five.
Palette targetColours(const Palette& palette, TColor codeZero);

// Throws FileError; the bytes written before a failure stay in the file.
void writePixelPairFile(const ColourCodes& codes, const std::filesystem::path& file);
