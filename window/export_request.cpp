/*
 * Prepares and runs an export of the effect: it gathers the counter, zoom and protected image into
 * a request, completes the file name, and has writePreviewFile do the writing. The result comes
 * back as a line of text.
 */
#include "export_request.h"

#include "startup_run.h"

#include <memory>

PreviewRequest exportRequest(const std::filesystem::path& file, const PlayerState* player,
                             std::int32_t windowCounter, const CreditsPlace& place) {
    return {file, player ? player->shown : windowCounter, 0, player ? player->zoom : 1,
            place.image};
}

std::filesystem::path suggestedExportName(const CreditsPlace& place) {
    return absoluteFolder(place.folder) / "preview.gif";
}

std::filesystem::path withPreviewEnding(std::filesystem::path name, bool pngChosen) {
    // The ending is appended, not exchanged: where previewKindOf finds no preview kind in
    // "frame.v2", the name becomes "frame.v2.gif".
    if (previewKindOf(name) == PreviewKind::None)
        name += pngChosen ? ".png" : ".gif";
    return name;
}

std::string writeExport(const TableState& tables, const PreviewRequest& request,
                        const FrameProgress& progress) {
    const auto copy = std::make_unique<TableState>();
    copy->palette = tables.palette;
    copy->inversion = tables.inversion;
    PreviewFrames frames;
    try {
        frames = writePreviewFile(copy->inversion, copy->palette, request, progress);
    } catch (const ExportCancelled&) {
        // Only a cancel becomes a status line; any other exception passes through to the caller.
        return "Export cancelled: nothing written";
    }
    const std::string name = shownPath(request.file.filename());
    if (previewKindOf(request.file) == PreviewKind::Png)
        return name + " written";
    return name + " written: " + std::to_string(frames.count) + " frames";
}
