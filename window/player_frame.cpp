#include "player_frame.h"

Palette drawnTexture(const Palette& texture, bool targetColours) {
    return targetColours ? ::targetColours(texture, CodeZeroColour) : texture;
}

std::string pixelExplanation(const FrameTables& tables, const Palette& texture,
                             std::int32_t counter, std::optional<FramePixel> pointed,
                             std::optional<FramePixel> pinned) {
    const std::optional<FramePixel> pixel = pointed ? pointed : pinned;
    if (!pixel)
        return PointingHint;
    const std::string line = pixelLine(pixelSource(tables, counter, pixel->x, pixel->y), texture);
    return pixel == pinned ? "Pinned " + line : line;
}

void markDifferences(std::span<std::uint32_t, FrameWidth * FrameHeight> words,
                     const std::vector<DifferingPixel>& differing, std::uint32_t alpha) {
    const std::uint32_t mark = alpha | std::uint32_t{redOf(DifferenceColour)} << 16 |
                               std::uint32_t{greenOf(DifferenceColour)} << 8 |
                               blueOf(DifferenceColour);
    for (const DifferingPixel& d : differing)
        words[static_cast<std::size_t>(d.y) * FrameWidth + static_cast<std::size_t>(d.x)] = mark;
}
