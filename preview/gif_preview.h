#pragma once
// The animated GIF preview: frames of successive counters, 2 cs each (50 frames a second),
// looping for ever, all sharing one colour map of the texture's distinct colours.

#include "frame.h"
#include "preview_file.h"

#include <filesystem>

constexpr int GifFrameDelay = 2; // hundredths of a second

// Throws FileError naming `file`. The frames are coded on `threads` cores (0: every core the
// program may run on) and written in order, the same bytes however many; `progress` is told
// on the calling thread.
void writePreviewGif(const InversionTables& tables, const Palette& texture,
                     const PreviewFrames& frames, const std::filesystem::path& file,
                     const FrameProgress& progress = {}, int threads = 0);

// The file's size: exact for up to 16 frames, otherwise from 16 frames spread over them, each
// frame's coded size being much the same as its neighbours' (within some 3 % for a loop).
PreviewSize gifPreviewSize(const InversionTables& tables, const Palette& texture,
                           const PreviewFrames& frames);

// The cores the program may run on, at least 1.
int previewThreads();
