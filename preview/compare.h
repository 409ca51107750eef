#pragma once
// Finding the effect's frame in a screenshot of the target, to tell why frame N of a port is not
// frame N of invmap: which counter it shows, where, at what zoom, and which pixels differ. Each
// screenshot pixel is taken as the nearest of the five target colours, since an emulator's
// palette is seldom exact, and each frame pixel as the code of its texel in "tex".
//
// A frame depends only on its four offsets and the counter mod 8, and the offsets on the two
// swings: there are 64 x 62 x 8 distinct frames, and every one of them shows at some counter.
// The search is over those, not over counters, so that the frame of any counter is found at the
// same cost.

#include "bitmap.h"
#include "frame.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

constexpr int MaxCompareZoom = 8;

// What a frame's pixels depend on.
struct FrameShape {
    FrameOffsets offsets;
    int scroll; // counter mod 8
    bool operator==(const FrameShape& other) const {
        return offsets.v10 == other.offsets.v10 && offsets.u10 == other.offsets.u10 &&
               scroll == other.scroll;
    }
};
FrameShape frameShape(std::int32_t counter);

// The counters searched: every counter (`frames` 0), the one named nearest `first`; or the
// `frames` counters from `first` on, the first of them named.
struct CompareRange {
    std::int32_t first = 0;
    std::int64_t frames = 0; // 0 or 1 to 2^32
};

// A pixel of the frame whose code the screenshot does not show.
struct DifferingPixel {
    int x, y;     // in the frame
    int expected; // the code of its texel, 0..5
    int found;    // the nearest target colour's code, 1..5
};

struct FrameMatch {
    std::int32_t counter;                  // of the range, showing the frame
    int left, top;                         // of the frame in the screenshot
    int zoom;                              // each frame pixel a zoom x zoom square
    std::vector<DifferingPixel> differing; // row by row, from the top
    int uncompared;        // pixels of texels that code 0, which the target draws as it may
    std::int32_t next = 0; // the next counter after `counter` showing the same frame
    // The screenshot's colours at the frame's pixels, each square read at its centre.
    std::shared_ptr<const Frame> seen;
};

// Why the best candidate is not a match: the pixels do not support it.
enum class CompareDoubt {
    None,       // a match
    ManyDiffer, // more than a quarter of its compared pixels differ
    OtherFrame, // another counter's frame at the same place differs in at most twice as many
    OtherPlace, // the same frame one square off does
    OtherZoom,  // the same frame at the next zoom up or down, from the same corner, does
};

struct Comparison {
    std::optional<FrameMatch> best; // none where no run of any frame shows in the screenshot
    CompareDoubt doubt = CompareDoubt::None;
    std::int32_t rivalCounter = 0; // OtherFrame: a counter of the range whose frame that is
    int rivalZoom = 0;             // OtherZoom
    bool found() const { return best && doubt == CompareDoubt::None; }
};

// A comparison as a job, as the export is one: `progress` told the share done, in thousandths,
// from time to time; a set `cancel` ends the job with CompareCancelled at the next such time.
struct CompareJob {
    std::function<void(int permille)> progress;
    const std::atomic<bool>* cancel = nullptr;
};
struct CompareCancelled {};

// Of the frames of the range, at every zoom 1 to MaxCompareZoom and every place in `shot` (kept
// whole) where one fits, the one that differs from it in the fewest pixels, pixels of texels
// that code 0 not compared; of those as good the smallest zoom, the frame shown first in the
// range, the highest and then leftmost place. A frame is looked for where a run of sixteen of
// its pixels shows exactly. It is a match when at most a quarter of its compared pixels differ,
// and every other reading of those pixels differs in more than twice as many: the frame of any
// other counter of the range at the same place and zoom, the same frame one square off in any
// direction, and the same frame at the next zoom up or down from the same corner.
Comparison compareScreenshot(const Bitmap& shot, const FrameTables& tables,
                             const ColourCodes& codes, const CompareRange& range,
                             const CompareJob& job = {});
// The same for the screenshot in `file`. Throws FileError naming the file: "shot.png": No such
// file or directory, the reader's reasons, "shot.png": Cannot allocate memory.
Comparison compareScreenshotFile(const std::filesystem::path& file, const FrameTables& tables,
                                 const ColourCodes& codes, const CompareRange& range,
                                 const CompareJob& job = {});

// The match, none where there is none: the windows' comparison from `first`.
std::optional<FrameMatch> findFrame(const Bitmap& shot, const FrameTables& tables,
                                    const ColourCodes& codes, std::int32_t first, int frames);

// "counter 50 at (12, 30), zoom 3: 2 of the 9754 pixels differ (646 of texels that code 0 not
// compared)", or "...: all 9754 pixels match".
std::string matchLine(const FrameMatch& match);
// "the same frame at every counter of the offsets v10=8, u10=1, v20=72, u20=160 and counter
// mod 8 = 2, the next 386".
std::string sameFrameLine(const FrameMatch& match);
// "no frame of any counter is found in "shot.png"", or of "the counters 0 to 383".
std::string noMatchLine(const CompareRange& range, const std::string& shotName);
std::string noMatchLine(std::int32_t first, int frames, const std::string& shotName);
// "best candidate: counter 375 at (83, 118), zoom 3, 66 % of pixels differ", and why it is not
// a match where that is not the share: "; the frame of counter 12 fits about as well".
std::string candidateLine(const Comparison& comparison);
// What a comparison tells, a line each: the match and its counters, or that none is found and
// the best candidate.
std::vector<std::string> comparisonLines(const Comparison& comparison, const CompareRange& range,
                                         const std::string& shotName);

// In the difference picture and the player's marks: a colour that neither a target colour nor
// code 0's magenta is, so that each colour means one thing.
constexpr TColor DifferenceColour = 0x00FF00; // green, as 0x00BBGGRR
// The matched frame as the target draws it, each texel in the colour of its code, code 0 in
// magenta as everywhere, with the pixels that differ in DifferenceColour.
Frame differenceFrame(const FrameTables& tables, const Palette& texture, const FrameMatch& match);

// What the player shows of a comparison, in turn at a key: the screenshot as read, the frame
// expected, the difference.
enum class ComparisonView { Screenshot, Expected, Difference };
ComparisonView nextComparisonView(ComparisonView view);
const char* comparisonViewName(ComparisonView view); // "screenshot", "expected", "difference"
// The frame the view shows: the screenshot's colours (black where none was read), the frame in
// the target's colours, or differenceFrame.
Frame comparisonViewFrame(const FrameTables& tables, const Palette& texture,
                          const FrameMatch& match, ComparisonView view);
// What the pixel inspector adds at pixel (x, y) of a compared frame: "screenshot #FEFEFE, code
// 5; expected code 5", or "... expected code 4, differs".
std::string comparedPixelLine(const FrameTables& tables, const Palette& texture,
                              const FrameMatch& match, int x, int y);
