#pragma once
// The preview written to files, frame by frame exactly as renderFrame draws it:
//   animated GIF  successive counters, one frame each, 2 cs (50 frames a second), looping;
//                 lossless, since all frames share one colour map of at most 64 colours
//   PNG           one frame, a palette image of 1, 2, 4 or 8 bits a pixel
// Each pixel may be enlarged to K x K. A file only ever appears complete (PendingFile), so a
// failure or a signal leaves an earlier file as it was and nothing beside it.

#include <cstdint>
#include <filesystem>
#include <functional>

constexpr int MaxPreviewScale = 8;

struct PreviewFrames {
    std::int32_t first = 0; // counter of the first frame; the next ones wrap as in the window
    int count = 1;
    int scale = 1; // 1..MaxPreviewScale
};

// A preview file's size in bytes, before it is written: exact, or estimated.
struct PreviewSize {
    std::uint64_t bytes = 0;
    bool exact = true;
};

// Told the number of frames written after each frame.
using FrameProgress = std::function<void(int framesWritten)>;

// The writer a file's name asks for: "x.gif" a GIF, "x.png" a PNG, in any case ("x.PNG"),
// anything else (a file named ".gif" alone included) none.
enum class PreviewKind { None, Gif, Png };
PreviewKind previewKindOf(const std::filesystem::path& file);
