#pragma once
// Finding the effect's frame in a screenshot of the target, to tell why frame N of a port is not
// frame N of invmap: which counter it shows, where, at what zoom, and which pixels differ. Each
// screenshot pixel is taken as the nearest of the five target colours, since an emulator's
// palette is seldom exact, and each frame pixel as the code of its texel in "tex".

#include "bitmap.h"
#include "frame.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

constexpr int MaxCompareZoom = 8;
constexpr int MaxCompareFrames = 2000; // the longest seamless loop

// A pixel of the frame whose code the screenshot does not show.
struct DifferingPixel {
    int x, y;     // in the frame
    int expected; // the code of its texel, 0..5
    int found;    // the nearest target colour's code, 1..5
};

struct FrameMatch {
    std::int32_t counter;
    int left, top;                         // of the frame in the screenshot
    int zoom;                              // each frame pixel a zoom x zoom square
    std::vector<DifferingPixel> differing; // row by row, from the top
    int uncompared; // pixels of texels that code 0, which the target draws as it may
};

// Of the frames of the counters `first`, `first` + 1, ... (`frames` of them, 1 to
// MaxCompareFrames), at every zoom 1 to MaxCompareZoom and every place in `shot` (kept whole)
// where one fits, the one that differs from it in the fewest pixels, pixels of texels that code
// 0 not compared; the smallest zoom, the first counter, the highest and then leftmost place of
// those as good. None where no frame
// lines up with the screenshot anywhere: a frame is looked for where a run of twelve pixels of
// it shows exactly.
std::optional<FrameMatch> findFrame(const Bitmap& shot, const FrameTables& tables,
                                    const ColourCodes& codes, std::int32_t first, int frames);

// "counter 50 at (12, 30), zoom 3: 2 of the 9754 pixels differ (646 of texels that code 0 not
// compared)", or "...: all 9754 pixels match".
std::string matchLine(const FrameMatch& match);
// "no frame of the counters 0 to 383 is found in "shot.png"".
std::string noMatchLine(std::int32_t first, int frames, const std::string& shotName);

constexpr TColor DifferenceColour = 0xFF00FF; // magenta, as 0x00BBGGRR
constexpr TColor UncomparedColour = 0x808080; // grey: a texel that codes 0
// The matched frame as the target draws it, each texel in the colour of its code, with the
// pixels that differ in magenta and those of texels that code 0 in grey.
Frame differenceFrame(const FrameTables& tables, const Palette& texture, const FrameMatch& match);
