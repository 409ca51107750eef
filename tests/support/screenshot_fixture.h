#pragma once
// A screenshot of the target as an emulator takes it: the frame of a counter drawn in the
// target's colours, each pixel a zoom x zoom square, on black at (3, 5), three pixels of texels
// the target draws painted in another target colour, as a port's fault would show.

#include "frame.h"
#include "support.h"
#include "texture.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace testing_support {

struct TargetScreenshot {
    Picture picture;
    std::vector<std::pair<int, int>> changed; // the frame pixels painted otherwise, (x, y)
};

constexpr int ScreenshotLeft = 3, ScreenshotTop = 5;

TargetScreenshot targetScreenshot(const FrameTables& tables, const Palette& palette,
                                  const ColourCodes& codes, std::int32_t counter, int zoom);

} // namespace testing_support
