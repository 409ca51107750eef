#pragma once
// The window's status bar: the credits image worked on (and the tables' folder, where that is
// elsewhere), how the last start-up or export ended, and what the texture check found.

#include "window_view.h"

#include <QString>

class QLabel;
class QStatusBar;

class StatusReport {
public:
    explicit StatusReport(QStatusBar* bar);

    void showPlace(const QString& place);
    void showOutcome(const QString& text); // the files written, the step that failed and why
    // The check in short, and in full as the tip (empty: the short one). Empty: no texture read.
    void showTextureCheck(const QString& summary, const QString& notes);

    void show(StatusPart part, const QString& text, const QString& tip);

    QString place() const;
    QString outcome() const;
    QString textureCheck() const;

private:
    QLabel* place_;
    QLabel* outcome_;
    QLabel* texture_;
};
