#pragma once
// The one door to a preview file, for invmap-tables and the window's export alike: the writer
// chosen by the name's ending, the frames the file holds, and the credits image never written
// over. So both write the same bytes for the same request.

#include "inversion.h"
#include "preview_file.h"
#include "texture.h"

#include <cstdint>
#include <filesystem>

struct PreviewRequest {
    std::filesystem::path file;         // a .gif or a .png
    std::int32_t first = 0;             // the counter of the (first) frame
    int frames = 0;                     // in a GIF; 0: the seamless loop from `first`
    int scale = 1;                      // 1..MaxPreviewScale
    std::filesystem::path creditsImage; // never written over; empty: none to guard
};

// The frames the file of `request` holds: a PNG the one frame `first`, a GIF `frames` of them or
// the seamless loop from `first`.
PreviewFrames previewFramesOf(const PreviewRequest& request);

// The size of the file that writePreviewFile would write, before it is written: exact for a PNG
// and a GIF of up to 16 frames, estimated for a longer GIF. A request of no known kind: 0.
PreviewSize previewFileSize(const InversionTables& tables, const Palette& texture,
                            const PreviewRequest& request);

// Writes the file, telling `progress` after each frame of a GIF. Throws FileError naming the
// file: "x.jpg": The preview file must end in .gif or .png, "x": Is the credits image itself,
// "x": Cannot allocate memory, or the writer's own; an older file of the name then stays as it
// was.
// The frames written.
PreviewFrames writePreviewFile(const InversionTables& tables, const Palette& texture,
                               const PreviewRequest& request, const FrameProgress& progress = {});
