#include "failing_allocation.h"
#include "png_fixture.h"
#include "support.h"
#include "texture.h"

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
            const bool inside = j <= 2 && i <= 1;
            EXPECT_EQ(palette[i][j], inside ? asymmetricTexel(i, j) : OutsideImageColour);
        }
    EXPECT_EQ(colourCode(OutsideImageColour), 0);
}

TEST(ColourCodes, ExactColoursOnly) {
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
    const auto code = [&codes](int t) { return codes[t / 8][t % 8]; };
    for (int k = 0; k < 128; ++k)
        for (int l = 0; l < 256; ++l)
            ASSERT_EQ(tex[k * 256 + l], code(k % 64) * 8 + code(l % 64)) << k << "," << l;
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

// A 64 x 64 image, black but for the sample points of the texels given, as #RRGGBB.
Picture withSamplePoints(const std::vector<std::pair<int, Rgb32>>& points) {
    Picture picture{64, 64, std::vector<Rgb32>(64 * 64, 0xFF000000)};
    for (const auto& [t, colour] : points)
        picture.pixels[static_cast<std::size_t>(8 * (t / 8)) * 64 + 8 * (t % 8)] = colour;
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
    eight.pixels[0] = 0xFFFFAAAB;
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
