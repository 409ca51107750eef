// The credits image to draw in: read back by the reader, every texel codes 1 to 5, its colour
// table the five target colours and no more, and it never takes the place of a drawing.
#include "credits_template.h"
#include "support.h"
#include "texture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <png.h>
#include <set>

using namespace testing_support;

namespace {

// The colour table a palette PNG declares, read by libpng's own reader.
std::vector<TColor> pngPalette(const std::string& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size()));
    std::vector<TColor> colours;
    if (image.format & PNG_FORMAT_FLAG_COLORMAP) {
        image.format = PNG_FORMAT_RGB_COLORMAP;
        std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
        std::vector<std::uint8_t> map(PNG_IMAGE_COLORMAP_SIZE(image));
        png_image_finish_read(&image, nullptr, pixels.data(), 0, map.data());
        for (std::size_t i = 0; i + 2 < map.size() && i / 3 < image.colormap_entries; i += 3)
            colours.push_back(map[i] | map[i + 1] << 8 | map[i + 2] << 16);
    }
    png_image_free(&image);
    return colours;
}

std::uint32_t le32At(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int k = 3; k >= 0; --k)
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + k]);
    return value;
}

} // namespace

TEST(CreditsTemplate, ReadsBackWithEveryTexelCodingOneToFive) {
    for (const char* name : {"credits3.bmp", "credits.PNG"}) {
        SCOPED_TRACE(name);
        ScratchDir dir;
        writeCreditsTemplate(dir / name, false);
        const Bitmap image = readBitmap(dir / name);
        EXPECT_EQ(image.width, 448);
        EXPECT_EQ(image.height, 320);
        const TextureSamples samples = textureSamples(image);
        std::set<int> codes;
        for (const SamplePoint& point : samples.points) {
            EXPECT_GE(point.code, 1) << point.x << "," << point.y;
            codes.insert(point.code);
        }
        EXPECT_EQ(codes.size(), 5u) << "every target colour in use";
        EXPECT_TRUE(textureNotes(samples).empty());
        // The blocks are laid out: each texel's 8 x 8 block is its colour, its neighbours' not.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                ASSERT_EQ(image.at(x, y), image.at(x / 8 * 8, y / 8 * 8)) << x << "," << y;
        for (int t = 0; t < 63; ++t) {
            if (t % 8 != 7) {
                EXPECT_NE(samples.points[t].code, samples.points[t + 1].code) << t;
            }
        }
        for (int t = 0; t < 56; ++t)
            EXPECT_NE(samples.points[t].code, samples.points[t + 8].code) << t;
        EXPECT_EQ(image.at(447, 319), 0xFF000000u) << "black beyond the texture's corner";
    }
}

// The colour table holds the five target colours in the order of their codes, and no other, so
// that a paint program that keeps the indices can draw no other colour.
TEST(CreditsTemplate, ItsColourTableIsTheFiveTargetColours) {
    std::vector<TColor> five(CodedColours.size());
    std::transform(CodedColours.begin(), CodedColours.end(), five.begin(),
                   [](const CodedColour& coded) { return coded.colour; });
    ScratchDir dir;
    writeCreditsTemplate(dir / "t.png", false);
    EXPECT_EQ(pngPalette(readBytes(dir / "t.png")), five);
    const std::string bmp = templateBitmapBytes();
    ASSERT_EQ(bmp.size(), 14u + 40 + 5 * 4 + 448 * 320);
    EXPECT_EQ(le32At(bmp, 2), bmp.size());
    EXPECT_EQ(le32At(bmp, 10), 74u) << "pixels right after the table";
    EXPECT_EQ(le32At(bmp, 28) & 0xFFFF, 8u) << "bits a pixel";
    EXPECT_EQ(le32At(bmp, 46), 5u) << "colours used";
    std::vector<TColor> table;
    for (std::size_t i = 0; i < 5; ++i) {
        const std::uint32_t bgr0 = le32At(bmp, 54 + 4 * i);
        table.push_back((bgr0 >> 16 & 0xFF) | (bgr0 & 0xFF00) | (bgr0 & 0xFF) << 16);
    }
    EXPECT_EQ(table, five);
    writeCreditsTemplate(dir / "t.bmp", false);
    EXPECT_EQ(readBytes(dir / "t.bmp"), bmp);
}

// A drawing is never lost to a new template: a file of the name stays unless it is to be
// replaced, as a save dialog asks; a name of another ending is refused before anything is made.
TEST(CreditsTemplate, NeverOverADrawingUnlessAsked) {
    for (const char* name : {"credits3.bmp", "credits3.png"}) {
        SCOPED_TRACE(name);
        ScratchDir dir;
        writeBytes(dir / name, "the artist's drawing");
        try {
            writeCreditsTemplate(dir / name, false);
            ADD_FAILURE() << "written over the drawing";
        } catch (const FileError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "\"" + displayName(dir / name) + "\": File exists");
        }
        EXPECT_EQ(readBytes(dir / name), "the artist's drawing");
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{name});
        writeCreditsTemplate(dir / name, true);
        if (lowerEnding(name) == ".bmp")
            EXPECT_EQ(readBytes(dir / name), templateBitmapBytes());
        else
            EXPECT_EQ(pngPalette(readBytes(dir / name)).size(), 5u);
    }
    ScratchDir dir;
    try {
        writeCreditsTemplate(dir / "credits3.gif", true);
        ADD_FAILURE() << "a .gif written";
    } catch (const FileError& error) {
        EXPECT_EQ(error.reason(), "The credits image must end in .bmp or .png");
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "credits3.gif"));
}

// A folder of the name is told as one, asked to be replaced or not, and stays as it was.
TEST(CreditsTemplate, AFolderOfTheNameIsADirectory) {
    for (const bool replace : {false, true})
        for (const char* name : {"d.bmp", "d.png"}) {
            SCOPED_TRACE(std::string(name) + (replace ? ", replacing" : ""));
            ScratchDir dir;
            std::filesystem::create_directory(dir / name);
            try {
                writeCreditsTemplate(dir / name, replace);
                ADD_FAILURE() << "written into a folder's name";
            } catch (const FileError& error) {
                EXPECT_EQ(std::string(error.what()),
                          "\"" + displayName(dir / name) + "\": Is a directory");
            }
            EXPECT_TRUE(std::filesystem::is_empty(dir / name));
            EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{name});
        }
}
