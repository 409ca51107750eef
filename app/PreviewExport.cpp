#include "PreviewExport.h"

#include "CommandLine.h"
#include "file_error.h"
#include "gif_preview.h"
#include "loop.h"
#include "png_preview.h"
#include "startup.h"

#include <QFile>
#include <QFileDialog>
#include <QProgressDialog>
#include <memory>

namespace {

// Thrown from the progress report when the user cancels: the writer then leaves nothing.
struct Cancelled {};

} // namespace

QString exportPreview(QWidget* parent, const TableState& tables, const PreviewExport& request) {
    QString filter;
    QString name = QFileDialog::getSaveFileName(
        parent, QStringLiteral("Export preview"),
        qtPath(absoluteFolder(request.startIn) / "preview.gif"),
        QStringLiteral("GIF animations (*.gif);;PNG images (*.png)"), &filter);
    if (name.isEmpty())
        return {};
    if (previewKindOf(name.toStdString()) == PreviewKind::None)
        name += filter.startsWith(QStringLiteral("PNG")) ? QStringLiteral(".png")
                                                         : QStringLiteral(".gif");
    return writeExport(parent, tables, request, localPath(name));
}

QString writeExport(QWidget* parent, const TableState& tables, const PreviewExport& request,
                    const std::filesystem::path& file) {
    const PreviewKind kind = previewKindOf(file.filename().string());
    if (kind == PreviewKind::None)
        throw FileError(file, "The preview file must end in .gif or .png");
    refuseCreditsImage(file, request.creditsImage);
    const auto copy = std::make_unique<TableState>();
    copy->palette = tables.palette;
    copy->inversion = tables.inversion;
    if (kind == PreviewKind::Png) {
        writePreviewPng(copy->inversion, copy->palette, request.first, request.scale, file);
        return QStringLiteral("%1 written").arg(qtPath(file.filename()));
    }
    const PreviewFrames frames{
        request.first, request.frames > 0 ? request.frames : seamlessLoopFrames(request.first),
        request.scale};
    QProgressDialog progress(QStringLiteral("Writing %1\u2026").arg(qtPath(file.filename())),
                             QStringLiteral("Cancel"), 0, frames.count, parent);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    try {
        writePreviewGif(copy->inversion, copy->palette, frames, file, [&progress](int written) {
            progress.setValue(written); // runs the events: the Cancel button, the player
            if (progress.wasCanceled())
                throw Cancelled{};
        });
    } catch (const Cancelled&) {
        return QStringLiteral("Export cancelled: nothing written");
    }
    return QStringLiteral("%1 written: %2 frames").arg(qtPath(file.filename())).arg(frames.count);
}
