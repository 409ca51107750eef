#pragma once
// The preview written to files, frame by frame exactly as renderFrame draws it:
//   animated GIF  successive counters, one frame each, 2 cs (50 frames a second), looping;
//                 lossless, since all frames share one colour map of at most 64 colours
//   PNG           one frame, 8-bit RGB
// Each pixel may be enlarged to K x K. A file only ever appears complete: it is written without
// a name (or under a temporary one) in the target's folder and takes the target's name at the
// end, so a failure or a signal leaves an earlier file as it was and nothing beside it.

#include "frame.h"

#include <cstdint>
#include <filesystem>
#include <functional>

constexpr int MaxPreviewScale = 8;
constexpr int GifFrameDelay = 2; // hundredths of a second
constexpr int MaxLoopFrames = 2000;
constexpr int LoopFrameMultiple = 8; // the texture's scroll repeats every 8 frames

struct PreviewFrames {
    std::int32_t first = 0; // counter of the first frame; the next ones wrap as in the window
    int count = 1;
    int scale = 1; // 1..MaxPreviewScale
};

// The frames of the shortest loop from counter `first` that closes without a jump: the smallest
// count N, a multiple of 8 (so the scroll closes too) and at most MaxLoopFrames, for which the
// step from the last frame back to the first is no larger than the largest step between
// neighbouring frames of the loop. A step is the larger change of the two swings. Where no count
// closes, MaxLoopFrames. From counter 0 it is 384.
int seamlessLoopFrames(std::int32_t first);

// Told the number of frames written after each frame.
using FrameProgress = std::function<void(int framesWritten)>;

// Both throw FileError naming `file`.
void writePreviewGif(const InversionTables& tables, const Palette& texture,
                     const PreviewFrames& frames, const std::filesystem::path& file,
                     const FrameProgress& progress = {});
void writePreviewPng(const InversionTables& tables, const Palette& texture, std::int32_t counter,
                     int scale, const std::filesystem::path& file);
