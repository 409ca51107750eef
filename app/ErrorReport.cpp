/*
 * Shows an error in a modal box and waits in exec until the user answers; the second form adds a
 * button for each way on and maps the clicked one back to its way.
 */
#include "ErrorReport.h"

#include "QtPaths.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <utility>
#include <vector>

void showErrorReport(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, parent);
    box.exec();
}

WayOn showErrorReport(QWidget* parent, const ErrorReport& report) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(),
                    qtText(report.text), QMessageBox::Ok, parent);
    box.setInformativeText(qtText(report.informative));
    std::vector<std::pair<const QAbstractButton*, WayOn>> buttons;
    buttons.reserve(report.ways.size());
    for (const WayOnButton& way : report.ways)
        buttons.emplace_back(box.addButton(qtText(way.label), QMessageBox::ActionRole), way.way);
    box.exec();
    // OK is not in the list, so it matches nothing and ends as None. The pointers are compared
    // while the box, which owns the buttons, still lives.
    for (const auto& [button, way] : buttons)
        if (box.clickedButton() == button)
            return way;
    return WayOn::None;
}
