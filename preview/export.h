#pragma once
// The preview written to files, frame by frame exactly as renderFrame draws it:
//   animated GIF  successive counters, one frame each, 2 cs (50 frames a second), looping;
//                 lossless, since all frames share one colour map of at most 64 colours
//   PNG           one frame, 8-bit RGB
// Each pixel may be enlarged to K x K. A file only ever appears complete: it is written beside
// its name and renamed over it at the end, so a failure leaves an earlier file as it was.

#include "frame.h"

#include <cstdint>
#include <filesystem>

constexpr int MaxPreviewScale = 8;
constexpr int GifFrameDelay = 2; // hundredths of a second

struct PreviewFrames {
    std::int32_t first = 0; // counter of the first frame; the next ones wrap as in the window
    int count = 1;
    int scale = 1; // 1..MaxPreviewScale
};

// Both throw FileError naming `file`.
void writePreviewGif(const InversionTables& tables, const Palette& texture,
                     const PreviewFrames& frames, const std::filesystem::path& file);
void writePreviewPng(const InversionTables& tables, const Palette& texture, std::int32_t counter,
                     int scale, const std::filesystem::path& file);
