#pragma once
// The window's status bar: the credits image worked on (and the tables' folder, where that is
// elsewhere), how the last start-up ended, and what the texture check found.

#include <QString>

class QLabel;
class QStatusBar;
struct CreditsPlace;

class StatusReport {
public:
    explicit StatusReport(QStatusBar* bar);

    void showPlace(const CreditsPlace& place);
    void showWritten();                         // "map, mapodd and tex written"
    void showFailure(const QString& text);      // the step that failed and why
    void showTextureCheck(const QString& note); // empty: every texel a target colour
    void clearTextureCheck();                   // no texture read

    QString place() const;
    QString outcome() const;
    QString textureCheck() const;

private:
    QLabel* place_;
    QLabel* outcome_;
    QLabel* texture_;
};
