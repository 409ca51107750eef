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
