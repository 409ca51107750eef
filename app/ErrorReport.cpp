#include "ErrorReport.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <utility>
#include <vector>

namespace {

WayOn askWayOn(QWidget* parent, const QString& text, const QString& informative,
               const std::vector<std::pair<QString, WayOn>>& ways) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, parent);
    box.setInformativeText(informative);
    std::vector<std::pair<const QAbstractButton*, WayOn>> buttons;
    buttons.reserve(ways.size());
    for (const auto& [label, way] : ways)
        buttons.emplace_back(box.addButton(label, QMessageBox::ActionRole), way);
    box.exec();
    for (const auto& [button, way] : buttons)
        if (box.clickedButton() == button)
            return way;
    return WayOn::None;
}

} // namespace

void showErrorReport(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, parent);
    box.exec();
}

WayOn showCreditsErrorReport(QWidget* parent, const QString& text, const QString& image,
                             bool sampleInstalled) {
    QString informative =
        QStringLiteral("invmap reads %1 again once it is saved there, as F5 does; Open\u2026 "
                       "(Ctrl+O) reads another bitmap or PNG.")
            .arg(image);
    std::vector<std::pair<QString, WayOn>> ways{{QStringLiteral("&Open\u2026"), WayOn::Open}};
    if (sampleInstalled) {
        informative += QStringLiteral(
            " Start from the sample\u2026 copies invmap's sample into a folder of yours.");
        ways.emplace_back(QStringLiteral("Start from the &sample\u2026"), WayOn::Sample);
    }
    return askWayOn(parent, text, informative, ways);
}

WayOn showTablesErrorReport(QWidget* parent, const QString& text) {
    return askWayOn(
        parent, text,
        QStringLiteral("Choose a folder for map, mapodd and tex: invmap goes on reading the "
                       "credits image from where it is, and F5 writes the tables there."),
        {{QStringLiteral("&Choose a folder for the tables\u2026"), WayOn::TablesFolder}});
}
