/*
 * Turns the pixel pointed at or pinned, and an optional screenshot comparison, into the player's
 * text and colours. The inspector's line is built in two steps: where the pixel comes from, then,
 * on the compared frame alone, what the screenshot holds there. Nothing is kept between calls; the
 * view being stepped through lives in the caller's PlayerComparison.
 */
#include "player_frame.h"

Palette drawnTexture(const Palette& texture, bool targetColours) {
    // The parameter hides the function of the same name, hence the leading `::`.
    return targetColours ? ::targetColours(texture, CodeZeroColour) : texture;
}

std::string pixelExplanation(const FrameTables& tables, const Palette& texture,
                             std::int32_t counter, std::optional<FramePixel> pointed,
                             std::optional<FramePixel> pinned) {
    const std::optional<FramePixel> pixel = pointed ? pointed : pinned;
    if (!pixel)
        return PointingHint;
    const std::string line = pixelLine(pixelSource(tables, counter, pixel->x, pixel->y), texture);
    // Positions are compared, not which argument was used: pointing at (3, 4) while (3, 4) is
    // pinned still reads "Pinned".
    return pixel == pinned ? "Pinned " + line : line;
}

void markDifferences(std::span<std::uint32_t, FrameWidth * FrameHeight> words,
                     const std::vector<DifferingPixel>& differing, std::uint32_t alpha) {
    const std::uint32_t mark = alpha | std::uint32_t{redOf(DifferenceColour)} << 16 |
                               std::uint32_t{greenOf(DifferenceColour)} << 8 |
                               blueOf(DifferenceColour);
    // Row by row, so x = 5, y = 2 is word 2 * FrameWidth + 5; each pixel must lie within the
    // frame.
    for (const DifferingPixel& d : differing)
        words[static_cast<std::size_t>(d.y) * FrameWidth + static_cast<std::size_t>(d.x)] = mark;
}

void stepComparisonView(std::optional<PlayerComparison>& comparison) {
    if (comparison)
        comparison->view = nextComparisonView(comparison->view);
}

std::string comparisonLine(const PlayerComparison& comparison) {
    return comparison.told + "    Showing the " + comparisonViewName(comparison.view) + " (V)";
}

Frame comparedFrame(const FrameTables& tables, const Palette& texture,
                    const PlayerComparison& comparison) {
    return comparisonViewFrame(tables, texture, comparison.match, comparison.view);
}

std::string inspectorLine(const FrameTables& tables, const Palette& texture, std::int32_t counter,
                          std::optional<FramePixel> pointed, std::optional<FramePixel> pinned,
                          const std::optional<PlayerComparison>& comparison) {
    std::string line = pixelExplanation(tables, texture, counter, pointed, pinned);
    const std::optional<FramePixel> pixel = pointed ? pointed : pinned;
    // A comparison speaks for one counter; on another frame its colours would describe a different
    // picture.
    if (!pixel || !comparison || comparison->match.counter != counter)
        return line;
    return line + "    " +
           comparedPixelLine(tables, texture, comparison->match, pixel->x, pixel->y);
}
