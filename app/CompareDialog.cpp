/*
 * Asks which counters to search and keeps the windows alive while a search runs. The dialog fills
 * its fields from the offered choice, and choice() reads them back with the screenshot unchanged.
 * The waiting function polls the work from a local event loop and leaves only when the work says
 * it has ended.
 */
#include "CompareDialog.h"

#include "QtPaths.h"
#include "menu_table.h"

#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <algorithm>
#include <limits>

CompareDialog::CompareDialog(QWidget* parent, const CompareChoice& offered)
    : QDialog(parent), offered_(offered),
      every_(new QRadioButton(qtText(CompareEveryCounterText), this)),
      range_(new QRadioButton(qtText(CompareRangeText), this)), first_(new QSpinBox(this)),
      frames_(new QSpinBox(this)) {
    setObjectName(QStringLiteral("compareOptions"));
    setWindowTitle(qtText(windowTitleOf(MenuCommand::Compare)));
    every_->setObjectName(QStringLiteral("compareEvery"));
    range_->setObjectName(QStringLiteral("compareRange"));
    first_->setObjectName(QStringLiteral("compareFirst"));
    frames_->setObjectName(QStringLiteral("compareFrames"));
    // The range goes in before the value: a spin box starts at 0 to 99 and would clamp a first
    // counter such as 5000 to 99.
    first_->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    first_->setValue(offered.range.first);
    // A spin box holds an int: 2^31 - 1 counters, past which "every counter" is the same search.
    frames_->setRange(1, std::numeric_limits<int>::max());
    // The minimum is taken in 64 bits, before the cast: 4294967296 counters show as 2147483647
    // instead of wrapping to 0.
    frames_->setValue(static_cast<int>(std::min<std::int64_t>(compareFramesShown(offered.range),
                                                              std::numeric_limits<int>::max())));
    (offered.range.frames == 0 ? every_ : range_)->setChecked(true);
    // The toggled signal is connected only on the next line, after the button was checked, so the
    // starting state has to be set by hand here.
    frames_->setEnabled(range_->isChecked());
    connect(range_, &QRadioButton::toggled, frames_, &QSpinBox::setEnabled);

    auto* form = new QFormLayout(this);
    form->addRow(qtText(CompareScreenshotLabel),
                 new QLabel(qtPath(offered.screenshot.filename()), this));
    form->addRow(every_);
    form->addRow(range_);
    form->addRow(qtText(CompareFirstLabel), first_);
    form->addRow(qtText(CompareFramesLabel), frames_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->addButton(qtText(CompareButtonText), QDialogButtonBox::AcceptRole)->setDefault(true);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

CompareChoice CompareDialog::choice() const {
    return {offered_.screenshot,
            compareRange(every_->isChecked(), first_->value(), frames_->value())};
}

void awaitingWork(QWidget* parent, const QString& title, BackgroundWork& work) {
    QProgressDialog progress(qtText(work.progressText()), QStringLiteral("Cancel"), 0, 1000,
                             parent);
    progress.setWindowTitle(title);
    // The whole program's input waits, so that no second search starts; it draws meanwhile.
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(500);
    progress.setAutoReset(false);
    // Cancel only asks the work to stop. The loop below still runs until ended() is true, since
    // the caller's work must not be left running when this returns.
    QObject::connect(&progress, &QProgressDialog::canceled, [&work] { work.cancel(); });
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (work.ended())
            return loop.quit();
        // After a cancel the dialog has been hidden, so it gets no more updates; the poll goes on
        // just to see the end.
        if (!progress.wasCanceled()) {
            progress.setLabelText(qtText(work.progressText()));
            progress.setValue(work.permille());
        }
    });
    poll.start();
    // Work that has ended already needs no loop. If it ends between this test and exec(), the next
    // tick, about 20 ms later, quits the loop.
    if (!work.ended())
        loop.exec();
}
