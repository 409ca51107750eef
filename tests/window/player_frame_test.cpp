// What both players tell of the pixel pointed at or pinned, and the texture they draw.
#include "player_frame.h"
#include "support.h"

#include <gtest/gtest.h>

using namespace testing_support;

TEST(PlayerFrame, ThePinnedPixelIsToldAsPinnedPointedAtOrNot) {
    static FrameTables tables{};
    deriveFrameTables(computedTables(), tables);
    const Palette texture = paletteOf(asymmetricCredits());
    const auto line = [&](int x, int y) {
        return pixelLine(pixelSource(tables, 7, x, y), texture);
    };
    const FramePixel pinned{37, 11}, other{2, 40};
    struct Case {
        std::optional<FramePixel> pointed, pinned;
        std::string told;
    };
    for (const Case& c :
         {Case{std::nullopt, std::nullopt, PointingHint}, Case{other, std::nullopt, line(2, 40)},
          Case{std::nullopt, pinned, "Pinned " + line(37, 11)},
          Case{pinned, pinned, "Pinned " + line(37, 11)}, Case{other, pinned, line(2, 40)}})
        EXPECT_EQ(pixelExplanation(tables, texture, 7, c.pointed, c.pinned), c.told);
}

TEST(PlayerFrame, TheTargetsColoursAreTheCodesColours) {
    const Palette texture = paletteOf(asymmetricCredits());
    EXPECT_EQ(drawnTexture(texture, false), texture);
    EXPECT_EQ(drawnTexture(texture, true), targetColours(texture, CodeZeroColour));
    EXPECT_NE(drawnTexture(texture, true), texture);
}

// A comparison's differing pixels, and they alone, in green, a colour of their own, with the
// picture's alpha.
TEST(PlayerFrame, TheDifferingPixelsAreMarkedInGreen) {
    std::vector<std::uint32_t> words(FrameWidth * FrameHeight, 0x123456);
    const std::vector<DifferingPixel> differing{{0, 0, 0, 1}, {159, 64, 2, 3}, {37, 11, 5, 4}};
    markDifferences(std::span<std::uint32_t, FrameWidth * FrameHeight>(words), differing,
                    0xFF000000);
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x) {
            const bool marked = (x == 0 && y == 0) || (x == 159 && y == 64) || (x == 37 && y == 11);
            EXPECT_EQ(words[static_cast<std::size_t>(y) * FrameWidth + x],
                      marked ? 0xFF00FF00u : 0x123456u)
                << x << "," << y;
        }
}
