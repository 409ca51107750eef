/*
 * Checks the path from a picture to a table file: sample points become an 8 by 8 palette, the
 * palette becomes colour codes 0 to 5, and the codes become the pixel-pair bytes on disk. The
 * three helpers cover one step each, so a test can start from a hand-built palette or run the path
 * from a picture. Further tests check the note that lists texels coding 0 and the palette redrawn
 * in target colours. Palettes are indexed row first, the note prints the column first, and a
 * colour holds red in its lowest byte.
 */
#include "support.h"
#include "texture.h"

#include <gtest/gtest.h>
#include <set>

using namespace testing_support;

namespace {

Palette sampled(const Picture& picture) {
    Palette palette{};
    sampleTexturePalette(bitmapOf(picture), palette);
    return palette;
}

// The file is read back while the scratch folder is still in scope, so the tests judge the bytes
// on disk and not a buffer.
std::string pixelPairBytes(const ColourCodes& codes) {
    ScratchDir scratch;
    writePixelPairFile(codes, scratch / "tex");
    return readBytes(scratch / "tex");
}

ColourCodes codesOf(const Palette& palette) {
    ColourCodes codes{};
    deriveColourCodes(palette, codes);
    return codes;
}

} // namespace

TEST(TexturePalette, SamplesEveryEighthPixelFromTheTopLeft) {
    const Palette palette = sampled(asymmetricCredits());
    for (int i = 0; i < TextureSize; ++i)
        for (int j = 0; j < TextureSize; ++j)
            EXPECT_EQ(palette[i][j], asymmetricTexel(i, j)) << i << "," << j;
}

TEST(TexturePalette, OnlySamplePointsMatter) {
    // At 80 by 70 the picture reaches past the last sample point, 56 in both directions, so
    // multiples of 8 such as x = 64 exist that must not count. The loop recolours all but the 64
    // sample points; x and y stay below 256, so each fits its own channel.
    Picture image = asymmetricCredits(80, 70);
    const Palette before = sampled(image);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (x % 8 != 0 || y % 8 != 0 || x > 56 || y > 56)
                image.pixels[static_cast<std::size_t>(y) * image.width + x] =
                    0xFF000007 | static_cast<Rgb32>(x) << 16 | static_cast<Rgb32>(y) << 8;
    EXPECT_EQ(sampled(image), before);
}

TEST(TexturePalette, PointsBeyondASmallImageCodeAsNothing) {
    const Palette palette = sampled(asymmetricCredits(20, 9)); // columns 0..2, rows 0..1 exist
    for (int i = 0; i < TextureSize; ++i)
        for (int j = 0; j < TextureSize; ++j) {
            // Of columns 0, 8, 16 and 24 the first three lie below the width 20; of rows 0, 8 and
            // 16 the first two lie below the height 9.
            const bool inside = j <= 2 && i <= 1;
            EXPECT_EQ(palette[i][j], inside ? asymmetricTexel(i, j) : OutsideImageColour);
        }
    EXPECT_EQ(colourCode(OutsideImageColour), 0);
}

TEST(ColourCodes, ExactColoursOnly) {
    // The near misses in the middle of the table change one channel by one. 0xFF000000 has black's
    // three channels under a non-zero top byte, so the whole value has to match, not just its
    // lower 24 bits.
    const struct {
        TColor colour;
        int code;
    } cases[] =
        {
            {0x000000, 1},   {0x5500AA, 2}, {0x5555AA, 3}, {0xAAAAFF, 4},
            {0xFFFFFF, 5},   {0x000001, 0}, {0x5501AA, 0}, {0x5555AB, 0},
            {0xABAAFF, 0},   {0xFFFFFE, 0}, {0xAA0055, 0}, // the crimson with red and blue swapped
            {0xFF000000, 0},
        };
    for (const auto& k : cases)
        EXPECT_EQ(colourCode(k.colour), k.code) << std::hex << k.colour;
}

TEST(PixelPairTable, UniformPalettes) {
    const struct {
        TColor colour;
        char byte;
    } cases[] = {{0x000000, 9}, {0x123456, 0}, {0xFFFFFF, 45}};
    // With one colour everywhere both halves of a pair hold the same code c, so each byte is c * 8
    // + c: 9 for black's 1, 45 for white's 5, 0 for an uncoded colour.
    for (const auto& k : cases) {
        Palette palette{};
        for (auto& row : palette)
            row.fill(k.colour);
        EXPECT_EQ(pixelPairBytes(codesOf(palette)),
                  std::string(128 * 256, static_cast<char>(k.byte)))
            << k.colour;
    }
}

TEST(PixelPairTable, PacksRowAndColumnCodes) {
    const ColourCodes codes = codesOf(sampled(asymmetricCredits()));
    const std::string tex = pixelPairBytes(codes);
    ASSERT_EQ(tex.size(), 128 * 256);
    // Texels are numbered row by row, so t / 8 is the row and t % 8 the column. The table's 128
    // rows and 256 columns repeat the 64 texels twice down and four times across.
    const auto code = [&codes](int t) { return codes[t / 8][t % 8]; };
    for (int k = 0; k < 128; ++k)
        for (int l = 0; l < 256; ++l)
            ASSERT_EQ(tex[k * 256 + l], code(k % 64) * 8 + code(l % 64)) << k << "," << l;
    // This entry pins the order of the pair: with the two codes exchanged the byte would be 1 * 8
    // + 4 = 12 instead of 33.
    EXPECT_EQ(tex[1 * 256 + 0], 4 * 8 + 1) << "texel 1 (row 0, column 1) is pink, texel 0 black";
}

// The bundled sample shows a real effect only if its texture uses every coded colour, some
// uncoded ones, and reads differently transposed or flipped.
TEST(SampleCredits, TextureUsesEveryCodeWithoutSymmetry) {
    Palette p{};
    sampleTexturePalette(readBitmap(INVMAP_SAMPLE_IMAGE), p);
    const ColourCodes codes = codesOf(p);
    std::set<int> used;
    for (const auto& row : codes)
        used.insert(row.begin(), row.end());
    EXPECT_EQ(used, (std::set<int>{0, 1, 2, 3, 4, 5}));
    // If the sample equalled one of these variants, a mix-up of rows and columns or a flipped axis
    // would leave the picture unchanged and go unnoticed.
    Palette transposed{}, rowsFlipped{}, columnsFlipped{};
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
            transposed[i][j] = p[j][i];
            rowsFlipped[i][j] = p[7 - i][j];
            columnsFlipped[i][j] = p[i][7 - j];
        }
    EXPECT_NE(p, transposed);
    EXPECT_NE(p, rowsFlipped);
    EXPECT_NE(p, columnsFlipped);
}

// Every texel that is none of the five target colours is named, at its column and row, in the
// colour a paint program shows: one step off a target colour is as wrong as any other.
TEST(TextureCheck, NamesTheTexelsThatCodeZero) {
    const auto palette = [](std::initializer_list<std::pair<int, TColor>> offTarget) {
        Palette p{};
        for (auto& row : p)
            row.fill(0xFFFFFF);
        // White codes 5, so only the texels overridden here can enter the note. Number 8 + 3 is
        // row 1, column 3, which the note prints as (3,1).
        for (const auto& [t, colour] : offTarget)
            texel(p, t) = colour;
        return p;
    };
    std::initializer_list<std::pair<int, TColor>> eight{{0, 0x010000}, {1, 0x020000}, {2, 0x030000},
                                                        {3, 0x040000}, {4, 0x050000}, {5, 0x060000},
                                                        {6, 0x070000}, {7, 0x080000}};
    // Two more than the eight a note spells out: texels 8 and 63 are counted in the 10 but appear
    // only as "and 2 more".
    std::initializer_list<std::pair<int, TColor>> ten{
        {0, 0x010000}, {1, 0x020000}, {2, 0x030000}, {3, 0x040000}, {4, 0x050000},
        {5, 0x060000}, {6, 0x070000}, {7, 0x080000}, {8, 0x090000}, {63, 0x0A0000}};
    const struct {
        Palette palette;
        std::string note;
    } cases[] = {
        {palette({}), ""},
        {palette({{0, 0x000000}, {9, 0x5500AA}, {18, 0x5555AA}, {27, 0xAAAAFF}}), ""},
        {palette({{0, 0x5500AB}}),
         "1 of the 64 texels is none of the five target colours and codes 0: (0,0) #AB0055"},
        {palette({{0, 0x5500AB}, {8 + 3, 0xFEFEFE}, {63, 0x010000}}),
         "3 of the 64 texels are none of the five target colours and code 0: (0,0) #AB0055, "
         "(3,1) #FEFEFE, (7,7) #000001"},
        {palette(eight), // all listed: no "and 0 more"
         "8 of the 64 texels are none of the five target colours and code 0: (0,0) #000001, "
         "(1,0) #000002, (2,0) #000003, (3,0) #000004, (4,0) #000005, (5,0) #000006, "
         "(6,0) #000007, (7,0) #000008"},
        {palette(ten),
         "10 of the 64 texels are none of the five target colours and code 0: (0,0) #000001, "
         "(1,0) #000002, (2,0) #000003, (3,0) #000004, (4,0) #000005, (5,0) #000006, "
         "(6,0) #000007, (7,0) #000008 and 2 more"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(offTargetNote(k.palette), k.note);
}

TEST(TextureCheck, TexelsBeyondASmallImageAreNamedToo) {
    // An 8 by 8 picture holds just the sample point (0,0), a target colour; the other 63 take the
    // outside colour. Eight are listed, which leaves 55.
    const std::string note = offTargetNote(sampled(asymmetricCredits(8, 8)));
    EXPECT_EQ(note.substr(0, note.find(':')),
              "63 of the 64 texels are none of the five target colours and code 0");
    EXPECT_NE(note.find("(1,0) #FF00FF, "), std::string::npos) << note;
    EXPECT_NE(note.find(" and 55 more"), std::string::npos) << note;
}

// The sample's two colours the target does not draw show the check at work.
TEST(SampleCredits, NoteNamesItsOffTargetTexels) {
    Palette p{};
    sampleTexturePalette(readBitmap(INVMAP_SAMPLE_IMAGE), p);
    EXPECT_EQ(offTargetNote(p), "4 of the 64 texels are none of the five target colours and code "
                                "0: (3,2) #22AA44, (6,4) #102060, (7,4) #102060, (0,6) #22AA44");
}

// The target draws a texel in the colour of its code: the five colours stay, every other one,
// however close to one of them, becomes the colour that marks code 0.
TEST(TargetColours, EachTexelInTheColourOfItsCode) {
    Palette p{};
    for (auto& row : p)
        row.fill(0x5500AA);
    p[0][1] = 0x5500AB; // one step off #AA0055
    p[2][3] = 0xFFFFFF; // white
    p[7][7] = 0x000001; // one step off black
    p[4][4] = OutsideImageColour;
    // The marker 0x00FFFF is no target colour itself, so a redrawn texel still codes 0.
    const Palette drawn = targetColours(p, 0x00FFFF);
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
            const bool off = (i == 0 && j == 1) || (i == 7 && j == 7) || (i == 4 && j == 4);
            EXPECT_EQ(drawn[i][j], off ? 0x00FFFFu : p[i][j]) << i << "," << j;
        }
    const ColourCodes codes = codesOf(drawn);
    EXPECT_EQ(codes[2][3], 5);
    EXPECT_EQ(codes[0][0], 2);
}
