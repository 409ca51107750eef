#pragma once
// What the player draws and tells of a frame, for every front-end: the texture it draws, and
// the inspector's line for the pixel pointed at or pinned.

#include "compare.h"
#include "frame.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The texture drawn: its own colours, or the target's (each texel in the colour of its code,
// code 0 in magenta), as the player's T switches and the export draws.
Palette drawnTexture(const Palette& texture, bool targetColours);

// A pixel of the frame.
struct FramePixel {
    int x = 0, y = 0;
    bool operator==(const FramePixel&) const = default;
};

constexpr const char* PointingHint =
    "Point at a pixel to see where it comes from; right-click to pin it.";
// Where the pixel pointed at, or else the one pinned, comes from in the frame of `counter`:
// "Pinned " before it where it is the pinned one (pointed at or not); the hint where neither.
std::string pixelExplanation(const FrameTables& tables, const Palette& texture,
                             std::int32_t counter, std::optional<FramePixel> pointed,
                             std::optional<FramePixel> pinned);

// A screenshot's comparison marked on the frame compared, as the player draws it: each
// differing pixel in magenta, among the frame's words as 0x00RRGGBB with `alpha` (0xFF000000
// for an opaque picture) above.
void markDifferences(std::span<std::uint32_t, FrameWidth * FrameHeight> words,
                     const std::vector<DifferingPixel>& differing, std::uint32_t alpha = 0);

// A screenshot's comparison as the player shows it: the match, what the comparison told, and
// the view its key steps through, the difference first.
struct PlayerComparison {
    FrameMatch match;
    std::string told;
    ComparisonView view = ComparisonView::Difference;
};
// The player's V: the next view while a comparison is shown; without one, nothing.
void stepComparisonView(std::optional<PlayerComparison>& comparison);
// The comparison line: what it told, and the view shown: "...    Showing the difference (V)".
std::string comparisonLine(const PlayerComparison& comparison);
// The frame the player draws of the compared counter: the view's.
Frame comparedFrame(const FrameTables& tables, const Palette& texture,
                    const PlayerComparison& comparison);
// The inspector's line: pixelExplanation, and for the pixel pointed at or pinned in the frame
// compared, the screenshot's colour and code beside the expected one.
std::string inspectorLine(const FrameTables& tables, const Palette& texture, std::int32_t counter,
                          std::optional<FramePixel> pointed, std::optional<FramePixel> pinned,
                          const std::optional<PlayerComparison>& comparison);
