#include "bitmap.h"
#include "png_fixture.h"
#include "startup.h"
#include "support.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <png.h>
#ifndef _WIN32
#include "child.h"

#include <sys/resource.h>
#endif

using namespace testing_support;

namespace {

Palette sampled(const Bitmap& image) {
    Palette palette{};
    sampleTexturePalette(image, palette);
    return palette;
}

std::string decodeError(const Bytes& bytes) {
    try {
        decodeBitmap(bytes);
    } catch (const BitmapError& error) {
        return error.what();
    }
    return "loaded";
}

// What a palette becomes when its colours are stored with fewer bits a channel and read back:
// the top bits kept, then repeated to fill eight, written out for each width.
TColor narrowed(TColor c, int redBits, int greenBits, int blueBits) {
    const auto channel = [](unsigned v, int bits) -> unsigned {
        const unsigned k = v >> (8 - bits);
        switch (bits) {
        case 1:
            return k * 255;
        case 2:
            return k * 85;
        case 3:
            return k << 5 | k << 2 | k >> 1;
        case 4:
            return k * 17;
        case 5:
            return k << 3 | k >> 2;
        case 6:
            return k << 2 | k >> 4;
        default:
            return v;
        }
    };
    return channel(redOf(c), redBits) | channel(greenOf(c), greenBits) << 8 |
           channel(blueOf(c), blueBits) << 16;
}

Palette narrowedPalette(Palette p, int r, int g, int b) {
    for (auto& row : p)
        for (TColor& c : row)
            c = narrowed(c, r, g, b);
    return p;
}

} // namespace

// Every kind of bitmap the reader takes gives the picture's colours at the 64 sample points.
TEST(BitmapReader, ReadsEveryVariant) {
    const Picture picture = asymmetricCredits(61, 59);
    for (const BmpVariant& v : readableVariants(picture)) {
        SCOPED_TRACE(v.name);
        const Bitmap image = decodeBitmap(v.file(picture));
        ASSERT_EQ(image.width, 61);
        ASSERT_EQ(image.height, 59);
        EXPECT_EQ(sampled(image), narrowedPalette(paletteOf(v.stored(picture)), v.channelBits[0],
                                                  v.channelBits[1], v.channelBits[2]));
        for (int y = 0; y < 59; ++y)
            for (int x = 0; x < 61; ++x)
                ASSERT_EQ(image.at(x, y) >> 24, 0xFFu) << "opaque, pixel " << x << "," << y;
    }
}

TEST(BitmapReader, ChannelsWidenSoThatFullReadsFull) {
    const Picture white{2, 1, {0xFFFFFFFF, 0xFF000000}};
    for (const auto& m : {std::array<std::uint32_t, 3>{0x7C00, 0x03E0, 0x001F},
                          std::array<std::uint32_t, 3>{0x4, 0x2, 0x1},
                          std::array<std::uint32_t, 3>{0xFFF00000, 0xFFC00, 0x3FF}}) {
        const BmpLayout layout{.bitCount = static_cast<std::uint16_t>(m[0] > 0xFFFF ? 32 : 16),
                               .compression = 3,
                               .masks = m};
        const Bitmap image = decodeBitmap(bmpOf(white, layout));
        EXPECT_EQ(image.at(0, 0), 0xFFFFFFFFu) << std::hex << m[0];
        EXPECT_EQ(image.at(1, 0), 0xFF000000u) << std::hex << m[0];
    }
}

TEST(BitmapReader, OneBitAndIndicesPastTheTable) {
    const Picture twoColours{9,
                             2,
                             {0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF,
                              0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                              0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0xFF000000,
                              0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000}};
    const Bitmap mono =
        decodeBitmap(bmpOf(twoColours, {.bitCount = 1, .table = {0xFF000000, 0xFFFFFFFF}}));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(mono.at(x, y), twoColours.at(x, y)) << x << "," << y;

    // Indices 0..3 in a table that holds two entries: 2 and 3 read as black.
    const Bytes rows{0x01, 0x23, 0, 0}; // 4 pixels of 4 bits: 0, 1, 2, 3
    const Bitmap past = decodeBitmap(
        bmpFile({.bitCount = 4, .table = {0xFF112233, 0xFF445566}, .coloursUsed = 2}, 4, 1, rows));
    EXPECT_EQ(past.at(0, 0), 0xFF112233u);
    EXPECT_EQ(past.at(1, 0), 0xFF445566u);
    EXPECT_EQ(past.at(2, 0), 0xFF000000u);
    EXPECT_EQ(past.at(3, 0), 0xFF000000u);
}

// Pixels that an RLE stream leaves out take colour-table entry 0.
TEST(BitmapReader, RleSkippedPixelsTakeTheFirstEntry) {
    const std::vector<Rgb32> table{0xFF0000AA, 0xFF00BB00, 0xFFCC0000};
    constexpr Rgb32 E = 0xFF0000AA, G = 0xFF00BB00, R = 0xFFCC0000;
    const struct {
        const char* name;
        bool fourBits;
        Bytes stream;
        std::vector<Rgb32> rows; // 4 x 3, top row first
    } cases[] = {
        {"early end of line",
         false,
         {2, 1, 0, 0, 4, 2, 0, 0, 1, 1, 0, 1},
         {G, E, E, E, R, R, R, R, G, G, E, E}},
        {"early end of bitmap", false, {4, 2, 0, 1}, {E, E, E, E, E, E, E, E, R, R, R, R}},
        {"delta", false, {1, 1, 0, 2, 2, 1, 1, 2, 0, 1}, {E, E, E, E, E, E, E, R, G, E, E, E}},
        {"delta beyond the image",
         false,
         {1, 1, 0, 2, 200, 0, 3, 2, 0, 0, 4, 1, 0, 1},
         {E, E, E, E, G, G, G, G, G, E, E, E}},
        {"delta past the last row",
         false,
         {1, 2, 0, 2, 0, 9, 4, 1},
         {E, E, E, E, E, E, E, E, R, E, E, E}},
        {"run longer than the row",
         false,
         {9, 1, 0, 0, 0, 1},
         {E, E, E, E, E, E, E, E, G, G, G, G}},
        {"absolute run", false, {0, 3, 2, 1, 2, 0, 0, 1}, {E, E, E, E, E, E, E, E, R, G, R, E}},
        {"runs past the row's end, then the next row",
         false,
         {9, 1, 5, 2, 3, 2, 0, 0, 2, 1, 0, 1},
         {E, E, E, E, G, G, E, E, G, G, G, G}},
        {"a later run completes the row, its last pixel too",
         false,
         {2, 1, 2, 2, 0, 0, 0, 1},
         {E, E, E, E, E, E, E, E, G, G, R, R}},
        {"a run of one after the row's last but one pixel completes the row",
         false,
         {3, 1, 1, 2, 0, 1},
         {E, E, E, E, E, E, E, E, G, G, G, R}},
        {"runs past a full row holding index 0 skip whole codes",
         false,
         {4, 1, 3, 0, 0, 0, 4, 2, 0, 1},
         {E, E, E, E, R, R, R, R, G, G, G, G}},
        {"RLE4 run and absolute run",
         true,
         {3, 0x12, 0, 0, 0, 4, 0x21, 0x02, 0, 1},
         {E, E, E, E, R, G, E, R, G, R, G, E}},
        {"RLE4 absolute run of odd length, padded",
         true,
         {0, 3, 0x12, 0x10, 1, 0x20, 0, 0, 0, 0, 0, 1},
         {E, E, E, E, E, E, E, E, G, R, G, R}},
        {"RLE4 absolute run of five, padded to four bytes",
         true,
         {0, 0, 0, 5, 0x12, 0x12, 0x00, 0x00, 0, 0, 2, 0x22, 0, 1},
         {R, R, E, E, G, R, G, R, E, E, E, E}},
        {"RLE4 run of one after the row's last but one pixel completes the row",
         true,
         {3, 0x11, 1, 0x20, 0, 1},
         {E, E, E, E, E, E, E, E, G, G, G, R}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<Rgb32> t = table;
        if (k.fourBits)
            t.resize(16, 0xFF000000);
        const BmpLayout layout{.bitCount = static_cast<std::uint16_t>(k.fourBits ? 4 : 8),
                               .compression = k.fourBits ? 2u : 1u,
                               .table = t,
                               .coloursUsed = static_cast<std::uint32_t>(t.size())};
        const Bitmap image = decodeBitmap(bmpFile(layout, 4, 3, k.stream));
        std::vector<Rgb32> got;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                got.push_back(image.at(x, y));
        EXPECT_EQ(got, k.rows);
    }
}

// Runs past a full row are passed over however many reads they fill; the row keeps its pixel.
TEST(BitmapReader, RunsPastTheRowOverManyReadsDrawNothing) {
    Bytes stream = runsPastTheRow(70000); // 140 kB, more than one read
    stream[1] = 1;
    stream.insert(stream.end(), {0, 1});
    const BmpLayout rle{.bitCount = 8, .compression = 1, .table = {0xFF000000, 0xFF00BB00}};
    const Bitmap image = decodeBitmap(bmpFile(rle, 1, 1, stream));
    EXPECT_EQ(image.at(0, 0), 0xFF00BB00u);
}

// An RLE image larger than the corner: absolute runs in rows below it, and across its right
// edge, draw only what lies in it.
TEST(BitmapReader, RlePastTheCornerDrawsOnlyItsPart) {
    constexpr Rgb32 E = 0xFF0000AA, G = 0xFF00BB00, R = 0xFFCC0000;
    Bytes stream = {0, 3, 2, 2, 2, 0, 0, 0}; // the bottom row, below the corner
    stream.insert(stream.end(), {0, 0});     // the next, also below it, left empty
    stream.insert(stream.end(), {255, 1, 191, 1, 0, 4, 2, 1, 2, 1, 0, 1}); // the corner's last
    const BmpLayout rle{.bitCount = 8, .compression = 1, .table = {E, G, R}, .coloursUsed = 3};
    const Bitmap image = decodeBitmap(bmpFile(rle, KeptWidth + 2, KeptHeight + 2, stream));
    ASSERT_EQ(image.keptHeight(), KeptHeight);
    const int last = KeptHeight - 1;
    EXPECT_EQ(image.at(0, last), G);
    EXPECT_EQ(image.at(KeptWidth - 3, last), G);
    EXPECT_EQ(image.at(KeptWidth - 2, last), R) << "the absolute run's first two pixels";
    EXPECT_EQ(image.at(KeptWidth - 1, last), G);
    EXPECT_EQ(image.at(0, last - 1), E) << "the rows above are skipped";
}

// A tall RLE image: what the stream draws in the rows below the kept corner, runs of one index
// and absolute runs, goes nowhere, not into the corner's last row, which the stream leaves empty.
TEST(BitmapReader, RleRowsBelowTheCornerStayOutOfIt) {
    constexpr Rgb32 E = 0xFF0000AA, G = 0xFF00BB00, R = 0xFFCC0000;
    const Bytes stream = {
        3, 2, 0, 3, 2, 1, 2, 0, 0, 0, // the bottom row: a run of three, an absolute run of three
        5, 1, 0, 0,                   // the next row, also below the corner: a run of five
        0, 0,                         // the corner's last row, left empty
        1, 1, 0, 1,                   // one pixel in the row above it, and the bitmap's end
    };
    const BmpLayout rle{.bitCount = 8, .compression = 1, .table = {E, G, R}, .coloursUsed = 3};
    const Bitmap image = decodeBitmap(bmpFile(rle, 16, KeptHeight + 2, stream));
    ASSERT_EQ(image.keptHeight(), KeptHeight);
    const int last = KeptHeight - 1;
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(image.at(x, last), E) << x;
    EXPECT_EQ(image.at(0, last - 1), G);
    EXPECT_EQ(image.at(1, last - 1), E);
}

TEST(BitmapReader, LargestImageLoadsAndLargerIsRefusedBeforeAllocating) {
    const BmpLayout rle{.bitCount = 8, .compression = 1, .table = {0xFF123456}, .coloursUsed = 1};
    const Bitmap largest = decodeBitmap(bmpFile(rle, MaxBitmapSide, MaxBitmapSide, {0, 1}));
    EXPECT_EQ(largest.width, MaxBitmapSide);
    EXPECT_EQ(largest.height, MaxBitmapSide);
    EXPECT_EQ(largest.keptWidth(), KeptWidth);
    EXPECT_EQ(largest.keptHeight(), KeptHeight);
    EXPECT_EQ(largest.at(KeptWidth - 1, KeptHeight - 1), 0xFF123456u);

    EXPECT_EQ(decodeError(bmpFile(rle, MaxBitmapSide + 1, 3, {0, 1})),
              "Bitmap image is too large (8193 \u00D7 3)");
    EXPECT_EQ(decodeError(bmpFile({.topDown = true}, 10, 100000, {})),
              "Bitmap image is too large (10 \u00D7 100000)");
    // A core header's sides are unsigned 16-bit: 65535 is that many rows, not one top-down row.
    EXPECT_EQ(decodeError(bmpFile({.headerSize = 12}, 1, 65535, {})),
              "Bitmap image is too large (1 \u00D7 65535)");
}

TEST(BitmapReader, RefusesWhatItDoesNotTakeAndSaysWhy) {
    for (const RefusedBitmap& k : refusedBitmaps())
        EXPECT_EQ(decodeError(k.bytes), std::string("Bitmap image is not valid: ") + k.reason)
            << k.name;
}

// The colour table holds what is declared or what fits before the pixel data, whichever is
// less, at every image size; the pixels are never read as colours.
TEST(BitmapReader, ColourTableEndsAtThePixelData) {
    std::vector<Rgb32> sixteen;
    for (Rgb32 i = 0; i < 16; ++i)
        sixteen.push_back(0xFF000000 | (i + 1) * 0x0A0B0C);
    for (const std::uint32_t headerSize : {12u, 40u})
        for (const int side : {16, 32}) {
            SCOPED_TRACE(std::to_string(headerSize) + "-byte header, " + std::to_string(side));
            Bytes rows(static_cast<std::size_t>(side) * side, 20); // index 20: past the table
            rows[static_cast<std::size_t>(side) * (side - 1)] = 3; // the top-left pixel
            const Bitmap image = decodeBitmap(bmpFile(
                {.headerSize = headerSize, .bitCount = 8, .table = sixteen}, side, side, rows));
            EXPECT_EQ(image.at(0, 0), sixteen[3]);
            EXPECT_EQ(image.at(1, 0), 0xFF000000u);
            EXPECT_EQ(image.at(side - 1, side - 1), 0xFF000000u);
        }
    // Room for one entry and part of the next: the part is not read, and index 1 stays black.
    Bytes partial = bmpFile({.bitCount = 8, .table = {0xFF112233, 0xFF445566}, .coloursUsed = 2}, 2,
                            1, {0, 1, 0, 0});
    partial[10] = 14 + 40 + 4 + 2; // the pixel offset, two bytes into the second entry
    partial.erase(partial.begin() + 14 + 40 + 4 + 2, partial.begin() + 14 + 40 + 8);
    const Bitmap cutEntry = decodeBitmap(partial);
    EXPECT_EQ(cutEntry.at(0, 0), 0xFF112233u);
    EXPECT_EQ(cutEntry.at(1, 0), 0xFF000000u);
    // No room at all: every index is black.
    const Bitmap none = decodeBitmap(bmpFile({.bitCount = 8}, 2, 1, {0, 1, 0, 0}));
    EXPECT_EQ(none.at(0, 0), 0xFF000000u);
    EXPECT_EQ(none.at(1, 0), 0xFF000000u);
}

// The bundled sample's texture, as the reader gives it, is the one it was drawn with.
TEST(BitmapReader, SampleCreditsKeepTheirTexture) {
    const Bitmap sample = readBitmap(INVMAP_SAMPLE_IMAGE);
    EXPECT_EQ(sample.width, 448);
    EXPECT_EQ(sample.height, 320);
    TableState state;
    state.credits = readBitmap(INVMAP_SAMPLE_IMAGE);
    ScratchDir dir;
    buildTables(state, dir.path());
    EXPECT_EQ(sha256Hex(readBytes(dir / "tex")),
              "8c6f551b51d9cc1efb984c1f3774af9fb60c18ead193bcb459761a133eb7b711");
}

namespace {

// A picture of grey levels only, all different, for the grey kinds.
Picture greyCredits() {
    Picture picture = asymmetricCredits();
    for (Rgb32& p : picture.pixels) {
        const std::uint32_t level = (p >> 16 & 0xFF) ^ (p >> 8 & 0xFF) ^ (p & 0xFF);
        p = 0xFF000000 | level * 0x010101;
    }
    return picture;
}

} // namespace

// A PNG's pixels are its stored colours, whatever its kind: the texture of a PNG and of a
// bitmap with the same pixels is the same, and so is "tex". Alpha is kept aside, never
// composited.
TEST(BitmapReader, ReadsEveryKindOfPng) {
    const struct {
        const char* name;
        png_uint_32 format;
        bool grey;
        std::uint8_t alpha; // what each pixel's alpha reads
    } kinds[] = {
        {"palette", PNG_FORMAT_RGB_COLORMAP, false, 255},
        {"palette with tRNS", PNG_FORMAT_RGBA_COLORMAP, false, 0x40},
        {"RGB", PNG_FORMAT_RGB, false, 255},
        {"RGBA", PNG_FORMAT_RGBA, false, 0x40},
        {"grey", PNG_FORMAT_GRAY, true, 255},
        {"grey and alpha", PNG_FORMAT_GA, true, 0x40},
        {"16-bit RGB", PNG_FORMAT_LINEAR_RGB, false, 255},
        {"16-bit grey", PNG_FORMAT_LINEAR_Y, true, 255},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        const Picture picture = k.grey ? greyCredits() : asymmetricCredits();
        const Bitmap image = decodeBitmap(pngOf(picture, k.format));
        ASSERT_EQ(image.width, picture.width);
        ASSERT_EQ(image.height, picture.height);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                ASSERT_EQ(image.at(x, y), picture.at(x, y)) << x << "," << y;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                ASSERT_EQ(image.alphaAt(x, y), k.alpha) << x << "," << y;
        EXPECT_EQ(sampled(image), sampled(bitmapOf(picture)));
    }
    ScratchDir png, bmp;
    writeBytes(png / "credits3.bmp", pngOf(asymmetricCredits(), PNG_FORMAT_RGB));
    writeBytes(bmp / "credits3.bmp", bitmapBytes(asymmetricCredits()));
    for (const ScratchDir* dir : {&png, &bmp}) {
        TableState state;
        state.credits = loadCreditsImage(dir->path());
        buildTables(state, dir->path());
    }
    EXPECT_EQ(readBytes(png / "tex"), readBytes(bmp / "tex"));
}

// Each file tells how it stores a pixel, whatever layout the reader keeps it in: the texture
// check says what a format cannot hold.
TEST(BitmapReader, ReportsHowTheFileStoresAPixel) {
    using Kind = PixelFormat::Kind;
    const Picture picture = asymmetricCredits(20, 10);
    const std::vector<Rgb32> table = coloursOf(picture);
    constexpr Rgb32 Black = 0xFF000000, White = 0xFFFFFFFF;
    const Picture twoColours{8, 1, {Black, White, Black, White, Black, White, Black, White}};
    const auto fields = [](std::uint16_t bits, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
        return BmpLayout{.bitCount = bits, .compression = 3, .masks = {r, g, b}};
    };
    const struct {
        const char* name;
        Bytes file;
        Kind kind;
        int bitsPerPixel;
        std::array<int, 3> channelBits;
    } cases[] = {
        {"1-bit",
         bmpOf(twoColours, {.bitCount = 1, .table = {Black, White}}),
         Kind::Indexed,
         1,
         {8, 8, 8}},
        {"4-bit", bmpOf(picture, {.bitCount = 4, .table = table}), Kind::Indexed, 4, {8, 8, 8}},
        {"RLE8",
         bmpOf(picture, {.bitCount = 8, .compression = 1, .table = table}),
         Kind::Indexed,
         8,
         {8, 8, 8}},
        {"16-bit", bmpOf(picture, {.bitCount = 16}), Kind::Direct, 16, {5, 5, 5}},
        {"16-bit 5-6-5",
         bmpOf(picture, fields(16, 0xF800, 0x07E0, 0x001F)),
         Kind::Direct,
         16,
         {5, 6, 5}},
        {"16-bit 1-3-2", bmpOf(picture, fields(16, 0x20, 0x1C, 0x3)), Kind::Direct, 16, {1, 3, 2}},
        {"24-bit", bmpOf(picture, {}), Kind::Direct, 24, {8, 8, 8}},
        {"32-bit", bmpOf(picture, {.bitCount = 32}), Kind::Direct, 32, {8, 8, 8}},
        {"32-bit 10-10-10",
         bmpOf(picture, fields(32, 0x3FF00000, 0xFFC00, 0x3FF)),
         Kind::Direct,
         32,
         {10, 10, 10}},
        {"PNG palette of 2",
         pngOf(twoColours, PNG_FORMAT_RGB_COLORMAP),
         Kind::Indexed,
         1,
         {8, 8, 8}},
        {"PNG RGB", pngOf(picture, PNG_FORMAT_RGB), Kind::Direct, 24, {8, 8, 8}},
        {"PNG RGBA", pngOf(picture, PNG_FORMAT_RGBA), Kind::Direct, 32, {8, 8, 8}},
        {"PNG 16-bit RGB", pngOf(picture, PNG_FORMAT_LINEAR_RGB), Kind::Direct, 48, {16, 16, 16}},
        {"PNG grey", pngOf(picture, PNG_FORMAT_GRAY), Kind::Grey, 8, {8, 8, 8}},
        {"PNG grey and alpha", pngOf(picture, PNG_FORMAT_GA), Kind::Grey, 16, {8, 8, 8}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const Bitmap image = decodeBitmap(k.file);
        EXPECT_EQ(image.format.kind, k.kind);
        EXPECT_EQ(image.format.bitsPerPixel, k.bitsPerPixel);
        EXPECT_EQ(image.format.channelBits, k.channelBits);
    }
}

TEST(BitmapReader, RefusesBrokenPngsAndSaysWhy) {
    const std::vector<std::uint8_t> whole = pngOf(asymmetricCredits(), PNG_FORMAT_RGB);
    const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + 40);
    EXPECT_EQ(decodeError(cut), "PNG image is not valid: the file ends inside the image");
    std::vector<std::uint8_t> crc = whole;
    crc[20] ^= 1; // the height, under the header's checksum
    EXPECT_EQ(decodeError(crc), "PNG image is not valid: IHDR: CRC error");
    Picture wide{MaxBitmapSide + 1, 1, std::vector<Rgb32>(MaxBitmapSide + 1, 0xFF000000)};
    EXPECT_EQ(decodeError(pngOf(wide, PNG_FORMAT_GRAY)), "PNG image is too large (8193 \u00D7 1)");
}

// 16 bits reduce to 8 by the PNG rule, round(v * 255 / 65535), not by dropping the low byte:
// 0x00FF is 1, not 0; 0xFF7F is 255, not 254.
TEST(BitmapReader, SixteenBitPngsReduceByThePngRule) {
    const std::uint16_t levels[] = {0x00FF, 0xFF7F, 0x8000};
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 3;
    image.height = 1;
    image.format = PNG_FORMAT_LINEAR_Y;
    png_alloc_size_t size = 0;
    png_image_write_get_memory_size(image, size, 0, levels, 0, nullptr);
    std::vector<std::uint8_t> file(size);
    ASSERT_TRUE(png_image_write_to_memory(&image, file.data(), &size, 0, levels, 0, nullptr));
    file.resize(size);
    const Bitmap read = decodeBitmap(file);
    EXPECT_EQ(read.at(0, 0), 0xFF010101u);
    EXPECT_EQ(read.at(1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(read.at(2, 0), 0xFF808080u);
}

namespace {

// `picture` as an interlaced (Adam7) 8-bit RGB PNG, which libpng's simple writer does not make.
std::vector<std::uint8_t> interlacedPngOf(const Picture& picture) {
    std::vector<std::uint8_t> rgb;
    for (const Rgb32 p : picture.pixels)
        for (const int shift : {16, 8, 0})
            rgb.push_back(static_cast<std::uint8_t>(p >> shift));
    std::vector<png_bytep> rows;
    rows.reserve(static_cast<std::size_t>(picture.height));
    for (int y = 0; y < picture.height; ++y)
        rows.push_back(rgb.data() + static_cast<std::size_t>(y) * picture.width * 3);
    std::vector<std::uint8_t> file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &file,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
            out->insert(out->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
                 static_cast<png_uint_32>(picture.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return file;
}

} // namespace

TEST(BitmapReader, ReadsInterlacedPngs) {
    const Picture picture = asymmetricCredits(61, 37); // no side a multiple of 8
    const Bitmap image = decodeBitmap(interlacedPngOf(picture));
    ASSERT_EQ(image.width, picture.width);
    ASSERT_EQ(image.height, picture.height);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            ASSERT_EQ(image.at(x, y), picture.at(x, y)) << x << "," << y;
}

// Hostile PNGs: each is refused in the reader's own words, or read, whatever it declares.
TEST(BitmapReader, HostilePngsCostOnlyWhatTheirPixelsNeed) {
    for (const HostilePng& png : hostilePngs()) {
        SCOPED_TRACE(png.name);
        const std::string outcome = decodeError(png.bytes);
        EXPECT_EQ(outcome, png.refusal.empty() ? "loaded" : png.refusal);
    }
}

#if !defined(_WIN32) &&                                                                            \
    !defined(__SANITIZE_ADDRESS__) // a process's peak: POSIX, and without ASan's
// The most memory this process has held, in MiB.
long peakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// In a process of its own, so that its peak is that of the reading alone: every file is read
// or refused as above, and none raises the peak by more than its own bytes would.
TEST(BitmapReader, HostilePngsTakeNoMemoryTheyDeclare) {
    const std::vector<HostilePng> pngs = hostilePngs();
    const ChildOutcome run = inChild([&pngs] {
        std::string outcomes;
        for (const HostilePng& png : pngs) {
            const long before = peakMiB();
            outcomes += png.name + std::string(": ") + decodeError(png.bytes);
            if (const long more = peakMiB() - before; more > 32)
                outcomes += " (" + std::to_string(more) + " MiB more)";
            outcomes += "\n";
        }
        return outcomes;
    });
    ASSERT_TRUE(run.finished);
    std::string expected;
    for (const HostilePng& png : pngs)
        expected += png.name + std::string(": ") +
                    (png.refusal.empty() ? std::string("loaded") : png.refusal) + "\n";
    EXPECT_EQ(run.result, expected);
}
#endif

namespace {

// Whether two images hold the same pixels.
bool samePixels(const Bitmap& a, const Bitmap& b) {
    if (a.width != b.width || a.height != b.height)
        return false;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.at(x, y) != b.at(x, y))
                return false;
    return true;
}

} // namespace

// A file whose read fails, or that is cut short after its size was taken, at any of its reads:
// refused with the file named and the system's or the reader's reason, or, where the read cut
// short needed nothing more, read as it is. Never an image with pixels of its own.
TEST(BitmapReader, AFileThatFailsOrShrinksAtAnyReadIsRefused) {
    const Picture picture = asymmetricCredits(64, 64);
    std::vector<std::pair<std::string, Bytes>> kinds;
    for (const BmpVariant& variant : readableVariants(picture))
        kinds.emplace_back(variant.name, variant.file(picture));
    kinds.emplace_back("PNG", pngOf(picture, PNG_FORMAT_RGB));
    bool shrankSeen = false;
    for (const auto& [name, bytes] : kinds)
        for (const int error : {0, EIO}) {
            SCOPED_TRACE(name + (error == 0 ? ", cut short" : ", a failing read"));
            ScratchDir dir;
            writeBytes(dir / "credits3.bmp", bytes);
            const Bitmap whole = readBitmap(dir / "credits3.bmp");
            for (unsigned skip = 0; skip < 12; ++skip) {
                SCOPED_TRACE("at read " + std::to_string(skip));
                const InjectedFault fault(platform::Call::Read, error, skip);
                try {
                    EXPECT_TRUE(samePixels(readBitmap(dir / "credits3.bmp"), whole));
                } catch (const FileError& refused) {
                    EXPECT_EQ(std::string(refused.what())
                                  .rfind('"' + displayName(dir / "credits3.bmp") + "\": ", 0),
                              0u);
                    if (error != 0)
                        EXPECT_EQ(refused.reason(), "Input/output error");
                    else
                        EXPECT_NE(refused.reason().find(" not valid: "), std::string::npos)
                            << refused.reason();
                    shrankSeen =
                        shrankSeen || refused.reason().ends_with("was cut short while it was read");
                }
            }
        }
    EXPECT_TRUE(shrankSeen);
}

namespace {

// A picture of the asymmetric credits' eight colours in which no pixel is its neighbours'
// colour along a row or a column, so that a pixel read from another place shows.
Picture patternOf(int width, int height) {
    const std::vector<Rgb32> colours = coloursOf(asymmetricCredits());
    Picture picture{width, height, std::vector<Rgb32>(static_cast<std::size_t>(width) * height)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.pixels[static_cast<std::size_t>(y) * width + x] =
                colours[static_cast<std::size_t>(x * 3 + y * 5 + x / 7) % colours.size()];
    return picture;
}

// Whether the image keeps its corner and that corner holds `expected`'s pixels, as `colour`
// makes of each.
void expectTheCorner(const Bitmap& image, const Picture& expected,
                     const std::function<TColor(Rgb32)>& colour, KeptArea area) {
    ASSERT_EQ(image.width, expected.width);
    ASSERT_EQ(image.height, expected.height);
    ASSERT_EQ(image.keptWidth(), std::min(expected.width, area.width));
    ASSERT_EQ(image.keptHeight(), std::min(expected.height, area.height));
    for (int y = 0; y < image.keptHeight(); ++y)
        for (int x = 0; x < image.keptWidth(); ++x)
            ASSERT_EQ(tcolorFromRgb32(image.at(x, y)), colour(expected.at(x, y))) << x << "," << y;
}

} // namespace

// An image larger than the corner, of any kind, wider, higher or both, is read as its corner:
// its own size, and the corner's pixels as a whole reading gives them. Asked to keep all of
// it, as a screenshot is read, the reader keeps every pixel.
TEST(BitmapReader, ALargeImageKeepsItsCornerOfEveryKind) {
    for (const auto& [width, height] : {std::pair{470, 350}, {1000, 90}, {90, 1000}})
        for (const KeptArea area : {KeptArea{}, WholeImage}) {
            const Picture picture = patternOf(width, height);
            SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + " keeping " +
                         std::to_string(area.width));
            for (const BmpVariant& v : readableVariants(picture)) {
                SCOPED_TRACE(v.name);
                const auto stored = [&](Rgb32 c) {
                    return narrowed(tcolorFromRgb32(c), v.channelBits[0], v.channelBits[1],
                                    v.channelBits[2]);
                };
                expectTheCorner(decodeBitmap(v.file(picture), area), v.stored(picture), stored,
                                area);
            }
            const auto exactly = [](Rgb32 c) { return tcolorFromRgb32(c); };
            expectTheCorner(decodeBitmap(pngOf(picture, PNG_FORMAT_RGB), area), picture, exactly,
                            area);
            expectTheCorner(decodeBitmap(interlacedPngOf(picture), area), picture, exactly, area);
        }
}
