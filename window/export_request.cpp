/*
 * Shapes an export from the first offer to the written file and words what the user is told of it.
 * exportChoice makes the offer and shapedChoice applies the dialog's settings to it. exportSize
 * and writeExport both take their texture from exportTexture, so the size told and the file
 * written rest on the same colours. writeExport works on its own copy of the tables and turns a
 * cancel into a status text.
 */
#include "export_request.h"

#include "loop.h"
#include "player_frame.h"
#include "startup_run.h"

#include <iomanip>
#include <locale>
#include <memory>
#include <sstream>

ExportChoice exportChoice(const std::filesystem::path& file, const PlayerState* player,
                          std::int32_t windowCounter, const CreditsPlace& place) {
    // The 0 asks for the whole seamless loop. Without a player the colours fall to false before
    // the pointer is read.
    return {
        {file, player ? player->shown : windowCounter, 0, player ? player->zoom : 1, place.image},
        player && player->targetColours};
}

Palette exportTexture(const Palette& texture, bool targetColours) {
    return drawnTexture(texture, targetColours);
}

PreviewSize exportSize(const TableState& tables, const ExportChoice& choice) {
    return previewFileSize(tables.inversion, exportTexture(tables.palette, choice.targetColours),
                           choice.request);
}

std::string sizeText(PreviewSize size) {
    // Written in the classic locale: the same words whatever the user's LC_NUMERIC, as every
    // other number invmap shows.
    std::ostringstream text;
    text.imbue(std::locale::classic());
    const double bytes = static_cast<double>(size.bytes);
    if (!size.exact)
        text << "about ";
    if (size.bytes < 1000)
        text << size.bytes << " bytes";
    else
        text << std::fixed << std::setprecision(1)
             << (size.bytes < 1000000 ? bytes / 1e3 : bytes / 1e6)
             << (size.bytes < 1000000 ? " kB" : " MB");
    return text.str();
}

ExportChoice shapedChoice(const ExportChoice& offered, int scale, bool targetColours, int frames) {
    ExportChoice chosen = offered;
    chosen.request.scale = scale;
    chosen.targetColours = targetColours;
    // A count equal to the loop's is stored as 0: where the loop has 384 frames, 384 becomes 0 and
    // 383 stays 383. A PNG keeps the count it was offered, since it draws a single counter.
    if (previewKindOf(chosen.request.file) == PreviewKind::Gif)
        chosen.request.frames = frames == seamlessLoopFrames(chosen.request.first) ? 0 : frames;
    return chosen;
}

std::string exportSizeLine(const TableState& tables, const ExportChoice& choice) {
    const PreviewFrames frames = previewFramesOf(choice.request);
    std::string line = sizeText(exportSize(tables, choice)) + ", " +
                       std::to_string(FrameWidth * frames.scale) + " \u00d7 " +
                       std::to_string(FrameHeight * frames.scale) + " pixels";
    if (previewKindOf(choice.request.file) == PreviewKind::Gif)
        line += ", " + std::to_string(frames.count) + " frames";
    return line;
}

std::filesystem::path suggestedExportName(const CreditsPlace& place) {
    return absoluteFolder(place.folder) / "preview.gif";
}

std::filesystem::path withPreviewEnding(std::filesystem::path name, bool pngChosen) {
    // The ending is appended, not substituted: "shot.v2" becomes "shot.v2.gif". A name that
    // already has a preview's ending keeps it, whichever type was chosen.
    if (previewKindOf(name) == PreviewKind::None)
        name += pngChosen ? ".png" : ".gif";
    return name;
}

std::string writeExport(const TableState& tables, const ExportChoice& choice,
                        const FrameProgress& progress) {
    const PreviewRequest& request = choice.request;
    // Only the texture and the inversion are filled in, the two tables handed to the writer; a
    // writer that needed another table would have to have it copied here as well.
    const auto copy = std::make_unique<TableState>();
    copy->palette = exportTexture(tables.palette, choice.targetColours);
    copy->inversion = tables.inversion;
    PreviewFrames frames;
    try {
        frames = writePreviewFile(copy->inversion, copy->palette, request, progress);
    } catch (const ExportCancelled&) {
        return "Export cancelled: nothing written";
    }
    const std::string name = shownPath(request.file.filename());
    if (previewKindOf(request.file) == PreviewKind::Png)
        return name + " written";
    return name + " written: " + std::to_string(frames.count) + " frames";
}
