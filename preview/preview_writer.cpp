/*
 * Turns a preview request into a frame range, a size forecast or a finished file, picking the GIF
 * or PNG code by the file name's ending. Sizing and writing both resolve their frames through
 * previewFramesOf, so a forecast covers the same frames as the file.
 */
#include "preview_writer.h"

#include "file_error.h"
#include "gif_preview.h"
#include "loop.h"
#include "png_preview.h"
#include "startup.h"

#include <cerrno>
#include <new>

PreviewFrames previewFramesOf(const PreviewRequest& request) {
    const PreviewKind kind = previewKindOf(request.file);
    // Any count of zero or below selects the seamless loop, so -3 acts like 0; other kinds ignore
    // request.frames.
    const int count = kind != PreviewKind::Gif ? 1
                      : request.frames > 0     ? request.frames
                                               : seamlessLoopFrames(request.first);
    return {request.first, count, request.scale};
}

PreviewSize previewFileSize(const InversionTables& tables, const Palette& texture,
                            const PreviewRequest& request) {
    const PreviewFrames frames = previewFramesOf(request);
    const PreviewKind kind = previewKindOf(request.file);
    if (kind == PreviewKind::Gif)
        return gifPreviewSize(tables, texture, frames);
    if (kind == PreviewKind::Png)
        return pngPreviewSize(tables, texture, frames.first, frames.scale);
    return {0, true};
}

PreviewFrames writePreviewFile(const InversionTables& tables, const Palette& texture,
                               const PreviewRequest& request, const FrameProgress& progress) {
    try {
        const PreviewKind kind = previewKindOf(request.file);
        if (kind == PreviewKind::None)
            throw FileError(request.file, "The preview file must end in .gif or .png");
        // Must precede the writers, since the PNG one replaces an older file of the name.
        if (!request.creditsImage.empty())
            refuseCreditsImage(request.file, request.creditsImage);
        const PreviewFrames frames = previewFramesOf(request);
        // None has already thrown, so the else branch means PNG, which never calls `progress`.
        if (kind == PreviewKind::Gif)
            writePreviewGif(tables, texture, frames, request.file, progress);
        else
            writePreviewPng(tables, texture, frames.first, frames.scale, request.file);
        return frames;
    } catch (const std::bad_alloc&) { // the file is left as it was, as after any failure
        throw FileError::fromErrno(request.file, ENOMEM);
    }
}
