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
