/*
 * Asks for an export's options and shows the progress of writing it. The dialog keeps the choice
 * it was opened with, and choice() combines it with the controls each time it is asked, so the
 * size line and the caller's result come from the same computation. showingProgress() runs the
 * work on the calling thread and turns a press of Cancel into an exception thrown through it.
 */
#include "PreviewExport.h"

#include "QtPaths.h"
#include "frame.h"
#include "loop.h"
#include "menu_table.h"
#include "preview_writer.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>

// `tables` is held by reference and must outlive the dialog; it is read at each change of an
// option.
ExportDialog::ExportDialog(QWidget* parent, const TableState& tables, const ExportChoice& choice)
    : QDialog(parent), tables_(tables), choice_(choice), scale_(new QSpinBox(this)),
      colours_(new QComboBox(this)), frames_(new QSpinBox(this)), size_(new QLabel(this)) {
    setObjectName(QStringLiteral("exportOptions"));
    setWindowTitle(qtText(windowTitleOf(MenuCommand::ExportPreview)));
    const bool gif = previewKindOf(choice.request.file) == PreviewKind::Gif;
    scale_->setObjectName(QStringLiteral("exportScale"));
    scale_->setRange(1, MaxPreviewScale);
    scale_->setValue(choice.request.scale);
    scale_->setSuffix(QStringLiteral(" \u00d7"));
    colours_->setObjectName(QStringLiteral("exportColours"));
    colours_->addItems({QStringLiteral("The texture's own"),
                        QStringLiteral("As the target draws them (code 0 in magenta)")});
    colours_->setCurrentIndex(choice.targetColours ? 1 : 0);
    frames_->setObjectName(QStringLiteral("exportFrames"));
    // The range comes before the value, because a spin box clamps to the range it has: with the
    // default of 0 to 99, a count of 256 would become 99.
    frames_->setRange(1, 100000);
    frames_->setValue(previewFramesOf(choice.request).count);
    // Only a GIF has a frame count to choose; for other kinds the field just shows it.
    frames_->setEnabled(gif);
    const int loop = seamlessLoopFrames(choice.request.first);
    frames_->setToolTip(QStringLiteral("The seamless loop from counter %1 is %2 frames")
                            .arg(choice.request.first)
                            .arg(loop));
    size_->setObjectName(QStringLiteral("exportSize"));
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("File:"), new QLabel(qtPath(choice.request.file.filename()), this));
    form->addRow(QStringLiteral("&Scale:"), scale_);
    form->addRow(QStringLiteral("&Colours:"), colours_);
    form->addRow(gif ? QStringLiteral("&Frames:") : QStringLiteral("Frame:"), frames_);
    form->addRow(QStringLiteral("Size:"), size_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->addButton(QStringLiteral("&Export"), QDialogButtonBox::AcceptRole)->setDefault(true);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected after the controls have their first values, so showSize() doesn't run on half-set
    // options; the call below fills the line once.
    connect(scale_, &QSpinBox::valueChanged, this, &ExportDialog::showSize);
    connect(colours_, &QComboBox::currentIndexChanged, this, &ExportDialog::showSize);
    connect(frames_, &QSpinBox::valueChanged, this, &ExportDialog::showSize);
    showSize();
}

ExportChoice ExportDialog::choice() const {
    // Index 1 is the second colour entry, matching the order in which the constructor adds them.
    return shapedChoice(choice_, scale_->value(), colours_->currentIndex() == 1, frames_->value());
}

QString ExportDialog::sizeShown() const {
    return size_->text();
}

// The file's size and what it holds, as the options stand.
void ExportDialog::showSize() {
    size_->setText(qtText(exportSizeLine(tables_, choice())));
}

std::string showingProgress(QWidget* parent, const QString& text, int steps,
                            const WindowView::Work& work) {
    QProgressDialog progress(text, QStringLiteral("Cancel"), 0, steps, parent);
    progress.setWindowTitle(qtText(windowTitleOf(MenuCommand::ExportPreview)));
    progress.setWindowModality(Qt::WindowModal);
    // In milliseconds: an export expected to finish sooner shows no dialog.
    progress.setMinimumDuration(500);
    // The callback refers to the local dialog, so `work` must not keep it after returning.
    return work([&progress](int done) {
        progress.setValue(done); // runs the events: the Cancel button, the player
        // Checked after setValue(), which is where a click on Cancel gets handled. The exception
        // leaves through `work` to the caller, and the dialog is destroyed on the way.
        if (progress.wasCanceled())
            throw ExportCancelled{};
    });
}
