#include "ErrorReport.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

void showErrorReport(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, parent);
    box.exec();
}

bool showCreditsErrorReport(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, parent);
    QString way = QStringLiteral(
        "Press F5 to read credits3.bmp again once it is there, or Ctrl+O (Open\u2026) to open a "
        "credits3.bmp in another folder.");
    // The sample installed with invmap, wherever the system keeps shared data.
    const QString sample = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                  QStringLiteral("invmap/credits3.bmp"));
    if (!sample.isEmpty())
        way += QStringLiteral(" A sample credits image is %1.").arg(sample);
    box.setInformativeText(way);
    const QPushButton* open = box.addButton(QStringLiteral("&Open\u2026"), QMessageBox::ActionRole);
    box.exec();
    return box.clickedButton() == open;
}
