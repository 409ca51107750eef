/*
 * Draws a frame with the renderer, enlarges it onto a black picture, then repaints a few of its
 * pixels and records which. A comparison that works should therefore report exactly the recorded
 * pixels.
 */
#include "screenshot_fixture.h"

namespace testing_support {

namespace {

Rgb32 opaque(TColor c) {
    return 0xFF000000 | Rgb32{redOf(c)} << 16 | Rgb32{greenOf(c)} << 8 | blueOf(c);
}

} // namespace

TargetScreenshot targetScreenshot(const FrameTables& tables, const Palette& palette,
                                  const ColourCodes& codes, std::int32_t counter, int zoom) {
    const Frame frame = renderFrame(tables, targetColours(palette, 0x000000), counter);
    // The margins are 3 columns left, 4 right and 5 rows on top, none below: at zoom 2 a 160 x 65
    // frame gives 327 x 135, its last row the picture's last.
    TargetScreenshot shot{{FrameWidth * zoom + 7, FrameHeight * zoom + 5, {}}, {}};
    Picture& picture = shot.picture;
    picture.pixels.assign(static_cast<std::size_t>(picture.width) * picture.height, 0xFF000000);
    const auto paint = [&](int x, int y, Rgb32 colour) {
        for (int dy = 0; dy < zoom; ++dy)
            for (int dx = 0; dx < zoom; ++dx)
                picture.pixels[static_cast<std::size_t>(ScreenshotTop + zoom * y + dy) *
                                   picture.width +
                               ScreenshotLeft + zoom * x + dx] = colour;
    };
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x) {
            const Rgb p = frame.at(x, y);
            paint(x, y, 0xFF000000 | Rgb32{p.r} << 16 | Rgb32{p.g} << 8 | p.b);
        }
    // More candidates than needed, as those whose texel has code 0 are skipped; painting stops
    // after three.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{
             {10, 3}, {33, 10}, {71, 20}, {80, 32}, {120, 44}, {150, 60}}) {
        const int code = texel(codes, pixelSource(tables, counter, x, y).texel);
        if (code == 0 || shot.changed.size() == 3)
            continue;
        // The remainder keeps the index within 0 to 4: code 5 takes entry 0.
        paint(x, y, opaque(CodedColours[code % 5].colour));
        shot.changed.emplace_back(x, y);
    }
    return shot;
}

} // namespace testing_support
