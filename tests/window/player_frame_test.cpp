// What both players tell of the pixel pointed at or pinned, and the texture they draw.
#include "player_frame.h"
#include "support.h"

#include <gtest/gtest.h>

using namespace testing_support;

// The pixel pointed at wins over the pinned one, and "Pinned " goes before the line only when the
// pixel told is the pinned one.
TEST(PlayerFrame, ThePinnedPixelIsToldAsPinnedPointedAtOrNot) {
    static FrameTables tables{};
    deriveFrameTables(computedTables(), tables);
    const Palette texture = paletteOf(asymmetricCredits());
    // The expected text comes from the same two calls for each pixel, so the cases check which
    // pixel is chosen and its prefix, not the wording of the line.
    const auto line = [&](int x, int y) {
        return pixelLine(pixelSource(tables, 7, x, y), texture);
    };
    const FramePixel pinned{37, 11}, other{2, 40};
    struct Case {
        std::optional<FramePixel> pointed, pinned;
        std::string told;
    };
    // With 37,11 pinned, pointing at 2,40 tells 2,40 without a prefix, while pointing at 37,11
    // itself keeps "Pinned ".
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
    // Without this, the check above would also pass if the target's colours left this texture as
    // it was.
    EXPECT_NE(drawnTexture(texture, true), texture);
}

// A comparison's differing pixels, and they alone, in green, a colour of their own, with the
// picture's alpha.
TEST(PlayerFrame, TheDifferingPixelsAreMarkedInGreen) {
    // The top byte starts at zero, so the alpha found in a marked word can only come from the last
    // argument of the call.
    std::vector<std::uint32_t> words(FrameWidth * FrameHeight, 0x123456);
    const std::vector<DifferingPixel> differing{{0, 0, 0, 1}, {159, 64, 2, 3}, {37, 11, 5, 4}};
    // The span has a fixed extent, so the vector must hold exactly that many words.
    markDifferences(std::span<std::uint32_t, FrameWidth * FrameHeight>(words), differing,
                    0xFF000000);
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x) {
            const bool marked = (x == 0 && y == 0) || (x == 159 && y == 64) || (x == 37 && y == 11);
            // A marked word is the alpha 0xFF000000 joined with green 0x00FF00; the others keep
            // even their zero top byte.
            EXPECT_EQ(words[static_cast<std::size_t>(y) * FrameWidth + x],
                      marked ? 0xFF00FF00u : 0x123456u)
                << x << "," << y;
        }
}

namespace {
// The text says 7 whatever counter is passed, so callers pass 7 to keep the two in step. The view
// starts at the difference, where the stepping test begins.
PlayerComparison aComparison(std::int32_t counter) {
    FrameMatch match{counter, 4, 6, 2, {{37, 11, 5, 4}}, 0, counter + 386, nullptr};
    return {match, "counter 7 matches", ComparisonView::Difference};
}
} // namespace

// The player's V steps through the three views from the difference, and back to it; without a
// comparison there is nothing to step.
TEST(PlayerFrame, TheViewKeyStepsThroughAComparisonsViews) {
    std::optional<PlayerComparison> comparison = aComparison(7);
    EXPECT_EQ(comparisonLine(*comparison), "counter 7 matches    Showing the difference (V)");
    // Four steps over three views: the third comes back to the difference and the fourth shows
    // that the round starts again.
    const ComparisonView order[] = {ComparisonView::Screenshot, ComparisonView::Expected,
                                    ComparisonView::Difference, ComparisonView::Screenshot};
    for (ComparisonView view : order) {
        stepComparisonView(comparison);
        EXPECT_EQ(comparison->view, view);
        EXPECT_EQ(comparisonLine(*comparison), std::string("counter 7 matches    Showing the ") +
                                                   comparisonViewName(view) + " (V)");
    }
    std::optional<PlayerComparison> none;
    stepComparisonView(none);
    EXPECT_FALSE(none);
}

// The inspector adds the screenshot's colour and code beside the expected one only at the
// counter compared, for the pixel pointed at, or else the one pinned.
TEST(PlayerFrame, TheInspectorComparesThePixelAtTheComparedCounter) {
    static FrameTables tables{};
    deriveFrameTables(computedTables(), tables);
    const Palette texture = paletteOf(asymmetricCredits());
    const std::optional<PlayerComparison> comparison = aComparison(7);
    const FramePixel pointed{37, 11}, pinned{2, 40};
    const auto plain = [&](std::int32_t counter, std::optional<FramePixel> p,
                           std::optional<FramePixel> q) {
        return pixelExplanation(tables, texture, counter, p, q);
    };
    const auto compared = [&](FramePixel p) {
        return "    " + comparedPixelLine(tables, texture, comparison->match, p.x, p.y);
    };
    EXPECT_EQ(inspectorLine(tables, texture, 7, pointed, pinned, comparison),
              plain(7, pointed, pinned) + compared(pointed));
    // 2,40 is not among the match's differing pixels, yet it is compared too: the addition does
    // not depend on a difference.
    EXPECT_EQ(inspectorLine(tables, texture, 7, std::nullopt, pinned, comparison),
              plain(7, std::nullopt, pinned) + compared(pinned));
    // With no pixel to compare, the hint stands alone even at the compared counter.
    EXPECT_EQ(inspectorLine(tables, texture, 7, std::nullopt, std::nullopt, comparison),
              PointingHint);
    // The match is for counter 7, so at 8 the same pixels get the plain line.
    EXPECT_EQ(inspectorLine(tables, texture, 8, pointed, pinned, comparison),
              plain(8, pointed, pinned));
    EXPECT_EQ(inspectorLine(tables, texture, 7, pointed, pinned, std::nullopt),
              plain(7, pointed, pinned));
}
