// View > Texture's texts and marks, as both windows show them.
#include "support.h"
#include "texture_view.h"

#include <gtest/gtest.h>

using namespace testing_support;

TEST(TextureView, TellsTheCheckInFullAndEachMarkedPoint) {
    EXPECT_EQ(textureCheckText(false, {"ignored"}), "No credits image read");
    EXPECT_EQ(textureCheckText(true, {}), "All 64 texels are target colours.");
    EXPECT_EQ(textureCheckText(true, {"One", "Two"}), "One.\n\nTwo.");
    const TextureSamples samples = textureSamples(bitmapOf(asymmetricCredits()));
    const std::vector<std::string> lines = markedPointLines(samples, true);
    std::vector<std::string> expected;
    for (const SamplePoint& point : samples.points)
        if (point.code == 0 || point.alpha != 255)
            expected.push_back(samplePointText(point));
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(lines.size(), 17u) << "the asymmetric texture's texels that code 0";
    EXPECT_TRUE(markedPointLines(samples, false).empty());
    SamplePoint faded;
    faded.code = 3;
    faded.alpha = 254;
    EXPECT_TRUE(isMarked(faded)) << "alpha dropped";
    faded.alpha = 255;
    EXPECT_FALSE(isMarked(faded));
}

// A texel whose block is mixed is marked and listed with the framed ones, saying so; the frame
// stays for texels that code 0 or whose alpha was dropped.
TEST(TextureView, MarksTheMixedBlocks) {
    Picture picture{64, 64, std::vector<Rgb32>(64 * 64, 0xFFFFFFFF)};
    picture.pixels[12 * 64 + 11] = 0xFF000000; // a stray mark in the block of texel 9
    picture.pixels[40 * 64 + 40] = 0xFFFEFEFE; // texel 45 a step off white, its block whole
    for (int y = 40; y < 48; ++y)
        for (int x = 40; x < 48; ++x)
            picture.pixels[static_cast<std::size_t>(y) * 64 + x] = 0xFFFEFEFE;
    const TextureSamples samples = textureSamples(bitmapOf(picture));
    for (int t = 0; t < 64; ++t) {
        EXPECT_EQ(isBlockMarked(samples.points[t]), t == 9) << t;
        EXPECT_EQ(isMarked(samples.points[t]), t == 45) << t;
    }
    EXPECT_EQ(markedPointLines(samples, true),
              (std::vector<std::string>{"(8,8) #FFFFFF, code 5, block mixed",
                                        "(40,40) #FEFEFE, code 0, nearest #FFFFFF"}));
}
