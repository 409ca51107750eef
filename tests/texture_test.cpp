/*
 * Follows a credits image through the stages that turn it into the tex file and checks each one:
 * loadCreditsImage reads the bitmap, sampleTexturePalette takes an 8 by 8 palette from it,
 * deriveColourCodes maps colours to codes and writePixelPairFile packs the codes in pairs. The
 * helpers sampled, codesOf and pixelPairBytes each wrap one stage, so that a test can chain them.
 * The picture from asymmetricCredits has known texels to compare with.
 */
#include "bytesink.h"
#include "support.h"
#include "texture.h"

#include <gtest/gtest.h>
#include <set>

using namespace testing_support;

namespace {

Palette sampled(const QImage& image) {
    Palette palette{};
    sampleTexturePalette(image, palette);
    return palette;
}

QByteArray pixelPairBytes(const ColourCodes& codes) {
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
    QImage image = asymmetricCredits(80, 70);
    const Palette before = sampled(image);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (x % 8 != 0 || y % 8 != 0 || x > 56 || y > 56)
                image.setPixel(x, y, qRgb(x, y, 7));
    EXPECT_EQ(sampled(image), before);
}

TEST(TexturePalette, PointsBeyondASmallImageCodeAsNothing) {
    const Palette palette = sampled(asymmetricCredits(20, 9)); // columns 0..2, rows 0..1 exist
    for (int i = 0; i < TextureSize; ++i)
        for (int j = 0; j < TextureSize; ++j) {
            // At 20 pixels wide, x = 16 exists and 24 does not; at 9 high, y = 8 exists and 16
            // does not.
            const bool inside = j <= 2 && i <= 1;
            EXPECT_EQ(palette[i][j], inside ? asymmetricTexel(i, j) : OutsideImageColour);
        }
    EXPECT_EQ(colourCode(OutsideImageColour), 0);
}

// Near misses such as 0x5501AA differ from a coded colour by one in a single channel. 0xFF000000
// has black's three colour bytes, so its code 0 shows that the top byte counts as well.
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

// Each byte is the row code times 8 plus the column code: black, code 1, gives 9, white, code 5,
// gives 45, and an uncoded colour gives 0.
TEST(PixelPairTable, UniformPalettes) {
    const struct {
        TColor colour;
        char byte;
    } cases[] = {{0x000000, 9}, {0x123456, 0}, {0xFFFFFF, 45}};
    for (const auto& k : cases) {
        Palette palette{};
        for (auto& row : palette)
            row.fill(k.colour);
        EXPECT_EQ(pixelPairBytes(codesOf(palette)), QByteArray(128 * 256, k.byte)) << k.colour;
    }
}

TEST(PixelPairTable, PacksRowAndColumnCodes) {
    const ColourCodes codes = codesOf(sampled(asymmetricCredits()));
    const QByteArray tex = pixelPairBytes(codes);
    ASSERT_EQ(tex.size(), 128 * 256);
    const auto code = [&codes](int t) { return codes[t / 8][t % 8]; };
    // The 64 texels repeat along both axes. At k = 66, l = 193 the texels are 2 (uncoded) and 1
    // (code 4), so the byte is 4; with the axes swapped it would be 32.
    for (int k = 0; k < 128; ++k)
        for (int l = 0; l < 256; ++l)
            ASSERT_EQ(tex[k * 256 + l], code(k % 64) * 8 + code(l % 64)) << k << "," << l;
    EXPECT_EQ(tex[1 * 256 + 0], 4 * 8 + 1) << "texel 1 (row 0, column 1) is pink, texel 0 black";
}

// Loading: what each kind of file gives.
namespace {

enum class Expect { Loads, CannotOpen, NotValid };

struct LoadCase {
    const char* name;
    QByteArray bytes;
    Expect expect;
};

std::string loadError(const std::filesystem::path& file) {
    try {
        loadCreditsImage(file);
    } catch (const FileError& error) {
        return error.what();
    }
    return {};
}

} // namespace

TEST(CreditsImage, ValidAndInvalidContent) {
    // A width of 61 makes each 24-bit row 183 bytes plus one of padding, so a reader that ignored
    // padding would go wrong. All the sample points still fit, as 56 is below both 61 and 59.
    const QImage credits = asymmetricCredits(61, 59);
    const QByteArray bmp = bitmapBytes(credits);
    const LoadCase cases[] = {
        {"Qt's own 24-bit bitmap", bmp, Expect::Loads},
        {"top-down bitmap", bitmap24(credits, true), Expect::Loads},
        {"bottom-up bitmap", bitmap24(credits, false), Expect::Loads},
        {"empty file", QByteArray(), Expect::NotValid},
        {"PNG content", bitmapBytes(credits, "PNG"), Expect::NotValid},
        {"wrong magic", QByteArray("XY") + bmp.mid(2), Expect::NotValid},
        {"header cut short", bmp.left(30), Expect::NotValid},
        {"pixel data cut short", bmp.left(bmp.size() - 200), Expect::NotValid},
        {"last byte missing", bmp.left(bmp.size() - 1), Expect::NotValid},
    };
    for (const LoadCase& k : cases) {
        SCOPED_TRACE(k.name);
        ScratchDir scratch;
        writeBytes(scratch / "credits3.bmp", k.bytes);
        const std::string error = loadError(scratch / "credits3.bmp");
        if (k.expect == Expect::Loads) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(sampled(loadCreditsImage(scratch / "credits3.bmp")), sampled(credits));
        } else {
            EXPECT_EQ(error,
                      '"' + (scratch / "credits3.bmp").string() + "\": Bitmap image is not valid");
        }
    }
}

TEST(CreditsImage, ColourTableGivesDisplayedColours) {
    // The picture has eight colours, the seven inks and the background, so a 256-entry colour
    // table can hold them exactly and the sampled palette must not change.
    QImage indexed =
        asymmetricCredits().convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    ScratchDir scratch;
    writeBytes(scratch / "credits3.bmp", bitmapBytes(indexed));
    const Palette palette = sampled(loadCreditsImage(scratch / "credits3.bmp"));
    EXPECT_EQ(palette, sampled(asymmetricCredits()));
}

TEST(CreditsImage, MissingFileNamesFileAndReason) {
    // The folder is left empty, so opening fails, and the message joins the quoted path with the
    // system's reason.
    ScratchDir scratch;
    EXPECT_EQ(loadError(scratch / "credits3.bmp"),
              '"' + (scratch / "credits3.bmp").string() + "\": No such file or directory");
}

// The bundled sample shows a real effect only if its texture uses every coded colour, some
// uncoded ones, and reads differently transposed or flipped.
TEST(SampleCredits, TextureUsesEveryCodeWithoutSymmetry) {
    const QImage sample = loadCreditsImage(INVMAP_SAMPLE_IMAGE);
    EXPECT_EQ(sample.size(), QSize(448, 320));
    const Palette p = sampled(sample);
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
