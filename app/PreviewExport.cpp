/*
 * Asks for a file name, fixes its ending by the filter chosen, and writes the preview there. A GIF
 * reports its progress in a dialog; other kinds are written in one plain call.
 */
#include "PreviewExport.h"

#include "QtPaths.h"

#include <QFileDialog>
#include <QProgressDialog>

QString exportPreview(QWidget* parent, const TableState& tables, const PreviewRequest& request) {
    QString filter;
    const QString name = QFileDialog::getSaveFileName(
        parent, QStringLiteral("Export preview"), qtPath(request.file),
        QStringLiteral("GIF animations (*.gif);;PNG images (*.png)"), &filter);
    if (name.isEmpty())
        return {};
    PreviewRequest chosen = request;
    chosen.file = withPreviewEnding(localPath(name), filter.startsWith(QStringLiteral("PNG")));
    return writeExport(parent, tables, chosen);
}

QString writeExport(QWidget* parent, const TableState& tables, const PreviewRequest& request) {
    if (previewKindOf(request.file) != PreviewKind::Gif)
        return qtText(::writeExport(tables, request));
    QProgressDialog progress(
        QStringLiteral("Writing %1\u2026").arg(qtPath(request.file.filename())),
        QStringLiteral("Cancel"), 0, previewFramesOf(request).count, parent);
    progress.setWindowModality(Qt::WindowModal);
    // In milliseconds: an export expected to end within half a second shows no dialog.
    progress.setMinimumDuration(500);
    return qtText(::writeExport(tables, request, [&progress](int written) {
        progress.setValue(written); // runs the events: the Cancel button, the player
        // The callback returns nothing, so a cancel leaves it as an exception, passing through the
        // writer that called it.
        if (progress.wasCanceled())
            throw ExportCancelled{};
    }));
}
