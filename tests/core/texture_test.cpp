#include "failing_allocation.h"
#include "png_fixture.h"
#include "support.h"
#include "texture.h"
#include "texture_check.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <new>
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

TEST(TextureCheck, TheNearestTargetColour) {
    const struct {
        Rgb32 colour; // as #RRGGBB
        int code;
    } cases[] = {
        {0xFF000000, 1}, {0xFF101010, 1}, {0xFFAA0055, 2}, {0xFFA0085A, 2},
        {0xFFAA5555, 3}, {0xFFB06050, 3}, {0xFFFFAAAA, 4}, {0xFFF0B0A0, 4},
        {0xFFFFFFFF, 5}, {0xFFE8F0FF, 5}, {0xFFFFD4D5, 4}, // as near #FFAAAA as white: the lower
                                                           // code
    };
    for (const auto& k : cases)
        EXPECT_EQ(nearestCode(tcolorFromRgb32(k.colour)), k.code) << std::hex << k.colour;
}

namespace {

// A 64 x 64 image, black but for the blocks of the texels given, as #RRGGBB, each block of one
// colour.
Picture withSamplePoints(const std::vector<std::pair<int, Rgb32>>& points) {
    Picture picture{64, 64, std::vector<Rgb32>(64 * 64, 0xFF000000)};
    for (const auto& [t, colour] : points)
        for (int y = 8 * (t / 8); y < 8 * (t / 8) + 8; ++y)
            for (int x = 8 * (t % 8); x < 8 * (t % 8) + 8; ++x)
                picture.pixels[static_cast<std::size_t>(y) * 64 + x] = colour;
    return picture;
}

std::vector<std::string> notesOf(const Bitmap& image) {
    return textureNotes(textureSamples(image));
}

} // namespace

// Every texel that is none of the five target colours is named at its pixel in the image, as a
// paint program shows it, with its colour and the nearest target colour: one step off is as
// wrong as any other.
TEST(TextureCheck, NamesEachOffTexelAtItsPixelWithTheNearestColour) {
    const struct {
        Picture picture;
        std::vector<std::string> notes;
    } cases[] = {
        {withSamplePoints({}), {}},
        {withSamplePoints({{9, 0xFFAA0055}, {18, 0xFFAA5555}, {27, 0xFFFFAAAA}, {36, 0xFFFFFFFF}}),
         {}},
        {withSamplePoints({{0, 0xFFAB0055}}),
         {"1 of the 64 texels is none of the five target colours and codes 0: (0,0) #AB0055, "
          "nearest #AA0055"}},
        {withSamplePoints(
             {{0, 0xFFAB0055}, {8 + 3, 0xFFFEFEFE}, {45, 0xFFFFAAAB}, {63, 0xFF000001}}),
         {"4 of the 64 texels are none of the five target colours and code 0: (0,0) #AB0055, "
          "nearest #AA0055; (24,8) #FEFEFE, nearest #FFFFFF; (40,40) #FFAAAB, nearest #FFAAAA; "
          "(56,56) #000001, nearest #000000"}},
    };
    for (const auto& k : cases)
        EXPECT_EQ(notesOf(bitmapOf(k.picture)), k.notes);
}

TEST(TextureCheck, ListsEightPointsThenCountsTheRest) {
    const auto off = [](int n) {
        std::vector<std::pair<int, Rgb32>> points(static_cast<std::size_t>(n));
        for (int t = 0; t < n; ++t)
            points[t] = {t, 0xFF102030};
        return notesOf(bitmapOf(withSamplePoints(points))).at(0);
    };
    const struct {
        int off;
        const char* end; // after the eighth point
    } cases[] = {{8, ""}, {9, " and 1 more"}, {10, " and 2 more"}, {64, " and 56 more"}};
    for (const auto& k : cases) {
        const std::string note = off(k.off);
        EXPECT_EQ(note.substr(note.rfind("; ")),
                  std::string("; (56,0) #102030, nearest #000000") + k.end)
            << k.off;
        EXPECT_EQ(note.substr(0, note.find(' ')), std::to_string(k.off));
    }
}

// An image smaller than the texture's reach: the note says so and how the texture is read, and
// names as off colours only the points in the image.
TEST(TextureCheck, ASmallImageIsToldHowTheTextureIsRead) {
    const std::string howRead = "the texture is read from every eighth pixel, (0,0) to (56,56), of "
                                "an image at least 57 \u00D7 57";
    Picture eight{8, 8, std::vector<Rgb32>(64, 0xFFFFFFFF)};
    EXPECT_EQ(notesOf(bitmapOf(eight)),
              std::vector<std::string>{"The image is 8 \u00D7 8 pixels, and 63 of the 64 sample "
                                       "points lie beyond it and code 0: " +
                                       howRead});
    eight.pixels.assign(64, 0xFFFFAAAB);
    const std::vector<std::string> notes = notesOf(bitmapOf(eight));
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[1], "1 of the 64 texels is none of the five target colours and codes 0: "
                        "(0,0) #FFAAAB, nearest #FFAAAA");
    EXPECT_EQ(notesOf(bitmapOf(asymmetricCredits(56, 57))).at(0),
              "The image is 56 \u00D7 57 pixels, and 8 of the 64 sample points lie beyond it and "
              "code 0: " +
                  howRead);
    EXPECT_TRUE(notesOf(bitmapOf({57, 57, std::vector<Rgb32>(57 * 57, 0xFF000000)})).empty());
}

// Alpha is dropped, so a transparent image reads as its stored colours: the artist is told.
TEST(TextureCheck, PointsThatAreNotOpaqueAreNoted) {
    const Picture black = withSamplePoints({});
    EXPECT_EQ(notesOf(decodeBitmap(pngOf(black, PNG_FORMAT_RGBA, 0))),
              std::vector<std::string>{
                  "64 of the 64 sample points are not opaque, and their alpha is dropped: (0,0) "
                  "#000000 at alpha 0; (8,0) #000000 at alpha 0; (16,0) #000000 at alpha 0; "
                  "(24,0) #000000 at alpha 0; (32,0) #000000 at alpha 0; (40,0) #000000 at alpha "
                  "0; (48,0) #000000 at alpha 0; (56,0) #000000 at alpha 0 and 56 more"});
    EXPECT_TRUE(notesOf(decodeBitmap(pngOf(black, PNG_FORMAT_RGBA, 255))).empty());
    EXPECT_TRUE(notesOf(bitmapOf(black)).empty()) << "a bitmap is opaque";
    const Picture grey = withSamplePoints({{1, 0xFFFFFFFF}});
    const std::vector<std::string> notes = notesOf(decodeBitmap(pngOf(grey, PNG_FORMAT_GA, 128)));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].substr(0, notes[0].find(';')),
              "64 of the 64 sample points are not opaque, and their alpha is dropped: (0,0) "
              "#000000 at alpha 128");
    EXPECT_NE(notes[0].find("; (8,0) #FFFFFF at alpha 128;"), std::string::npos);
}

// The sample's colours the target does not draw show the check at work.
TEST(SampleCredits, NoteNamesItsOffTargetTexels) {
    EXPECT_EQ(notesOf(readBitmap(INVMAP_SAMPLE_IMAGE)),
              std::vector<std::string>{
                  "4 of the 64 texels are none of the five target colours and code 0: (24,16) "
                  "#22AA44, nearest #AA5555; (48,32) #102060, nearest #000000; (56,32) #102060, "
                  "nearest #000000; (0,48) #22AA44, nearest #AA5555"});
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

// What the texture view says of each point: its place, colour and code, what it was likely meant
// to be where it codes 0, and its alpha where that was dropped.
TEST(TextureCheck, EachPointAsTheTextureViewNamesIt) {
    const struct {
        SamplePoint point;
        const char* text;
    } cases[] = {
        {{24, 8, 0xFEFEFE, 0, true, 255}, "(24,8) #FEFEFE, code 0, nearest #FFFFFF"},
        {{0, 0, 0xAAAAFF, 4, true, 255}, "(0,0) #FFAAAA, code 4"},
        {{8, 0, 0x000000, 1, true, 64}, "(8,0) #000000, code 1, alpha 64"},
        {{56, 48, OutsideImageColour, 0, false, 255}, "(56,48) beyond the image, code 0"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(samplePointText(k.point), k.text);
}

namespace {

constexpr Rgb32 Ground = 0xFFFFFFFF; // the paint program's white canvas

Rgb32 rgb32Of(TColor colour) {
    return 0xFF000000 | rgb32FromTColor(colour);
}

// A texture of target colours alone, every texel unlike its neighbours across and down.
TColor targetTexel(int i, int j) {
    return CodedColours[static_cast<std::size_t>(i + 2 * j) % CodedColours.size()].colour;
}

// An 80 x 80 image with the texture drawn as an artist draws it, one block of 8 x 8 pixels a
// texel, shifted by (dx, dy), on a white ground.
Picture drawnTexture(int dx = 0, int dy = 0) {
    Picture picture{80, 80, std::vector<Rgb32>(80 * 80, Ground)};
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x) {
            const int u = x - dx, v = y - dy;
            if (u >= 0 && v >= 0 && u < 64 && v < 64)
                picture.pixels[static_cast<std::size_t>(y) * 80 + x] =
                    rgb32Of(targetTexel(v / 8, u / 8));
        }
    return picture;
}

void put(Picture& picture, int x, int y, Rgb32 colour) {
    picture.pixels[static_cast<std::size_t>(y) * picture.width + x] = colour;
}

// `picture` with each block's last column the colour halfway to its right neighbour's, as a soft
// brush or anti-aliasing draws the edge between them.
Picture softened(Picture picture) {
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 7; ++j) {
            const TColor a = targetTexel(i, j), b = targetTexel(i, j + 1);
            const TColor half = static_cast<TColor>((redOf(a) + redOf(b)) / 2) |
                                static_cast<TColor>((greenOf(a) + greenOf(b)) / 2) << 8 |
                                static_cast<TColor>((blueOf(a) + blueOf(b)) / 2) << 16;
            for (int y = 8 * i; y < 8 * i + 8; ++y)
                put(picture, 8 * j + 7, y, rgb32Of(half));
        }
    return picture;
}

// All but the one block that the white ground and a white texel fill.
const std::string BlocksMixed =
    "63 of the 64 texel blocks are not one colour, though only the top-left pixel of each is "
    "read: ";

} // namespace

// A block of 8 x 8 pixels that is not one colour is told, with its likely cause where the
// pattern shows one; the sample points, and so the tables, stay as they are.
TEST(TextureCheck, MixedBlocksAreToldWithTheirLikelyCause) {
    Picture onePixelATexel{80, 80, std::vector<Rgb32>(80 * 80, 0xFFFFFFFF)};
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            put(onePixelATexel, j, i, rgb32Of(targetTexel(i, j)));
    Picture strayMark = drawnTexture();
    put(strayMark, 11, 12, 0xFF22AA44);
    Picture twoColoursInTheCorner = drawnTexture();
    put(twoColoursInTheCorner, 3, 3, rgb32Of(targetTexel(0, 1)));
    Picture oneSoftEdge = drawnTexture();
    put(oneSoftEdge, 15, 9, 0xFFD48080); // halfway from its block's #FFAAAA to #AA5555
    Picture drifted = drawnTexture();
    put(drifted, 12, 12, 0xFFFEAAAA); // a step off #FFAAAA, in its own block
    Picture smallWithAMark{20, 20, std::vector<Rgb32>(20 * 20, 0xFF000000)};
    put(smallWithAMark, 17, 18, 0xFFFFFFFF);
    const Picture tiny{2, 2, {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000}};
    const std::string small = "pixels, and 55 of the 64 sample points lie beyond it and code 0: "
                              "the texture is read from every eighth pixel, (0,0) to (56,56), of "
                              "an image at least 57 \u00D7 57";
    const struct {
        const char* name;
        Picture picture;
        std::vector<std::string> notes;
    } cases[] = {
        {"drawn clean", drawnTexture(), {}},
        {"shifted right",
         drawnTexture(3, 0),
         {BlocksMixed + "(0,0), (8,0), (16,0), (24,0), (32,0), (40,0), (48,0), (56,0) and 55 "
                        "more; the whole drawing lies shifted by (3,0): move it by (-3,0), so that "
                        "each block starts at its sample point"}},
        {"shifted left and down",
         drawnTexture(-2, 1),
         {BlocksMixed + "(0,0), (8,0), (16,0), (24,0), (32,0), (40,0), (48,0), (0,8) and 55 "
                        "more; the whole drawing lies shifted by (-2,1): move it by (2,-1), so "
                        "that each block starts at its sample point"}},
        {"one pixel a texel",
         onePixelATexel,
         {"1 of the 64 texel blocks is not one colour, though only its top-left pixel is read: "
          "(0,0); it holds the texture drawn one pixel a texel: draw each texel as a block of "
          "8 \u00D7 8 pixels, as scaling the drawing by 8 with no interpolation does"}},
        {"soft edges",
         softened(drawnTexture()),
         {"56 of the 64 texel blocks are not one colour, though only the top-left pixel of each is "
          "read: (0,0), (8,0), (16,0), (24,0), (32,0), (40,0), (48,0), (0,8) and 48 more; their "
          "edges are soft, in colours between two target colours, as anti-aliasing or a soft "
          "brush draws them: draw with a hard-edged pencil, anti-aliasing off"}},
        {"a stray mark",
         strayMark,
         {"1 of the 64 texel blocks is not one colour, though only its top-left pixel is read: "
          "(8,8)"}},
        {"two colours in the corner",
         twoColoursInTheCorner,
         {"1 of the 64 texel blocks is not one colour, though only its top-left pixel is read: "
          "(0,0)"}},
        {"one soft edge",
         oneSoftEdge,
         {"1 of the 64 texel blocks is not one colour, though only its top-left pixel is read: "
          "(8,8); its edges are soft, in colours between two target colours, as anti-aliasing or "
          "a soft brush draws them: draw with a hard-edged pencil, anti-aliasing off"}},
        {"a pixel a step off its block's colour",
         drifted,
         {"1 of the 64 texel blocks is not one colour, though only its top-left pixel is read: "
          "(8,8)"}},
        {"a small image with a mark",
         smallWithAMark,
         {"The image is 20 \u00D7 20 " + small,
          "1 of the 64 texel blocks is not one colour, though only its top-left pixel is read: "
          "(16,16)"}},
        {"a tiny image of two colours",
         tiny,
         {"The image is 2 \u00D7 2 pixels, and 63 of the 64 sample points lie beyond it and code "
          "0: the texture is read from every eighth pixel, (0,0) to (56,56), of an image at "
          "least 57 \u00D7 57",
          "1 of the 64 texel blocks is not one colour, though only its top-left pixel is read: "
          "(0,0)"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const Bitmap image = bitmapOf(k.picture);
        EXPECT_EQ(notesOf(image), k.notes);
        Palette palette{};
        sampleTexturePalette(image, palette);
        EXPECT_EQ(palette, paletteOf(k.picture)) << "the sample points stay";
    }
}

// The mixed blocks are known by their texel, and each says so when pointed at.
TEST(TextureCheck, MarksTheMixedBlocks) {
    Picture strayMark = drawnTexture();
    put(strayMark, 11, 12, 0xFF22AA44);
    const TextureSamples samples = textureSamples(bitmapOf(strayMark));
    for (int t = 0; t < 64; ++t)
        EXPECT_EQ(samples.points[t].blockMixed, t == 9) << t;
    EXPECT_EQ(samplePointText(samples.points[9]), "(8,8) #FFAAAA, code 4, block mixed");
    EXPECT_EQ(samples.blocks.mixed, 1);
}

// Which colours a pixel format holds exactly: a colour table any, channels of so many bits those
// their widening reaches, grey levels only greys.
TEST(TextureCheck, WhichColoursAFormatHolds) {
    using Kind = PixelFormat::Kind;
    const PixelFormat indexed{Kind::Indexed, 4, {8, 8, 8}}, bits565{Kind::Direct, 16, {5, 6, 5}},
        bits444{Kind::Direct, 16, {4, 4, 4}}, grey2{Kind::Grey, 2, {2, 2, 2}},
        grey1{Kind::Grey, 1, {1, 1, 1}};
    const struct {
        PixelFormat format;
        TColor colour;
        bool holds;
    } cases[] = {
        {indexed, 0x123457, true}, {bits565, 0x5500AA, false}, {bits565, 0x005500, true},
        {bits565, 0x00AA00, true}, {bits565, 0xAA0000, false}, {bits444, 0x5500AA, true},
        {grey2, 0x555555, true},   {grey1, 0x555555, false},   {grey1, 0xFFFFFF, true},
        {grey2, 0x555556, false},  {grey2, 0x565555, false},   {grey2, 0x555655, false},
    };
    for (const auto& k : cases)
        EXPECT_EQ(formatHolds(k.format, k.colour), k.holds) << std::hex << k.colour;
}

// Which channel widths hold a target channel exactly, as the reader widens them by repeating
// their bits: 0x55 and 0xAA need an even number of bits.
TEST(TextureCheck, ChannelsHoldTheTargetLevelsAtAnEvenNumberOfBits) {
    const struct {
        int bits;
        std::uint8_t value;
        bool holds;
    } cases[] = {
        {5, 0xAA, false}, {5, 0x55, false}, {6, 0x55, true},  {6, 0xAA, true},
        {4, 0x55, true},  {3, 0xAA, false}, {2, 0xAA, true},  {1, 0x55, false},
        {1, 0xFF, true},  {1, 0x00, true},  {7, 0x55, false}, {10, 0xAA, true},
    };
    for (const auto& k : cases)
        EXPECT_EQ(channelHolds(k.bits, k.value), k.holds) << k.bits << " " << int{k.value};
}

// A file that cannot hold the target colours says so first, and what to save instead; the
// texels it lists still follow. A format that holds them, or a texture that needs none it cannot
// hold, stays silent.
TEST(TextureCheck, AFormatThatCannotHoldTheColoursIsToldFirst) {
    const Picture texture = drawnTexture();
    const auto fields = [](std::uint32_t r, std::uint32_t g, std::uint32_t b) {
        return BmpLayout{.bitCount = 16, .compression = 3, .masks = {r, g, b}};
    };
    Picture blackAndWhite{64, 64, std::vector<Rgb32>(64 * 64, 0xFF000000)};
    for (int t = 0; t < 64; t += 3)
        for (int y = 8 * (t / 8); y < 8 * (t / 8) + 8; ++y)
            for (int x = 8 * (t % 8); x < 8 * (t % 8) + 8; ++x)
                put(blackAndWhite, x, y, 0xFFFFFFFF);
    Picture darkBlue = blackAndWhite;
    std::replace(darkBlue.pixels.begin(), darkBlue.pixels.end(), Rgb32{0xFFFFFFFF},
                 Rgb32{0xFF123456});
    const std::string saveIt = "save it at 24 bits or indexed";
    const struct {
        const char* name;
        Bytes file;
        std::string first; // empty: no note at all
    } cases[] = {
        {"5-6-5", bmpOf(texture, fields(0xF800, 0x07E0, 0x001F)),
         "The image has 16 bits a pixel (5-6-5), which cannot hold #AA0055, #AA5555 and #FFAAAA "
         "exactly: " +
             saveIt},
        {"5-5-5", bmpOf(texture, {.bitCount = 16}),
         "The image has 16 bits a pixel (5-5-5), which cannot hold #AA0055, #AA5555 and #FFAAAA "
         "exactly: " +
             saveIt},
        {"3-3-2", bmpOf(texture, fields(0xE0, 0x1C, 0x3)),
         "The image has 16 bits a pixel (3-3-2), which cannot hold #AA0055, #AA5555 and #FFAAAA "
         "exactly: " +
             saveIt},
        {"grey", pngOf(texture, PNG_FORMAT_GRAY),
         "The image is grey, 8 bits a pixel, which cannot hold #AA0055, #AA5555 and #FFAAAA: " +
             saveIt},
        {"1-bit, a colour off", bmpOf(darkBlue, {.bitCount = 1, .table = {0xFF000000, 0xFF123456}}),
         "The image has 1 bit a pixel, at most 2 colours, which cannot hold the five target "
         "colours: save it at 24 bits or indexed at 4 or 8 bits"},
        {"4-4-4", bmpOf(texture, fields(0xF00, 0xF0, 0xF)), ""},
        {"5-6-5, black and white", bmpOf(blackAndWhite, fields(0xF800, 0x07E0, 0x001F)), ""},
        {"1-bit, black and white",
         bmpOf(blackAndWhite, {.bitCount = 1, .table = {0xFF000000, 0xFFFFFFFF}}), ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const std::vector<std::string> notes = notesOf(decodeBitmap(k.file));
        if (k.first.empty()) {
            EXPECT_EQ(notes, std::vector<std::string>{});
            continue;
        }
        ASSERT_EQ(notes.size(), 2u);
        EXPECT_EQ(notes[0], k.first);
        EXPECT_NE(notes[1].find("of the 64 texels are none of the five target colours"),
                  std::string::npos)
            << notes[1];
    }
}

// Out of memory while the check is written is std::bad_alloc, at whichever allocation it comes,
// copying the three notes into the list among them: never a note lost or cut short.
TEST(TextureCheck, OutOfMemoryWhileWritingTheNotesIsBadAlloc) {
    const Picture eight{8, 8, std::vector<Rgb32>(64, 0xFFFFAAAB)};
    const TextureSamples samples = textureSamples(decodeBitmap(pngOf(eight, PNG_FORMAT_RGBA, 128)));
    const std::vector<std::string> notes = textureNotes(samples);
    ASSERT_EQ(notes.size(), 3u) << "beyond the image, off the target colours, not opaque";
    long failures = 0;
    for (long skip = 0;; ++skip) {
        std::vector<std::string> written;
        bool failed = false, happened = false;
        {
            const FailingAllocation fault(skip, FailingAllocation::In::AnyThread);
            try {
                written = textureNotes(samples);
            } catch (const std::bad_alloc&) {
                failed = true;
            }
            happened = FailingAllocation::happened();
        }
        EXPECT_EQ(failed, happened) << "after " << skip << " allocations";
        if (!happened) {
            EXPECT_EQ(written, notes);
            break;
        }
        ++failures;
    }
    EXPECT_GE(failures, 4) << "the list and its three copies at least";
}
