#include "MainMenu.h"

#include "version.h"

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpression>
#include <utility>

namespace {

QAction* addItem(QMenu* menu, const QString& text, const QKeySequence& key = {}) {
    QAction* action = menu->addAction(text);
    action->setShortcut(key);
    return action;
}

QString withoutMnemonic(QString text) {
    return text.remove(QRegularExpression(QStringLiteral("&(?!&)"))).remove(QChar(0x2026));
}

} // namespace

MenuActions addMainMenu(QMainWindow* window) {
    QMenuBar* bar = window->menuBar();
    MenuActions actions{};
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    actions.open = addItem(file, QStringLiteral("&Open\u2026"), QKeySequence::Open);
    actions.startSample = addItem(file, QStringLiteral("Start from the &sample\u2026"));
    actions.reload = addItem(file, QStringLiteral("&Reload"), QKeySequence(Qt::Key_F5));
    actions.exportPreview =
        addItem(file, QStringLiteral("&Export preview\u2026"), QKeySequence(Qt::CTRL | Qt::Key_E));
    file->addSeparator();
    // Ctrl+Q wherever the system names no key of its own for quitting, as on Windows.
    actions.quit = addItem(file, QStringLiteral("&Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q));
    actions.quit->setMenuRole(QAction::QuitRole);
    QMenu* view = bar->addMenu(QStringLiteral("&View"));
    actions.reloadOnSave = addItem(view, QStringLiteral("Reload on &save"));
    actions.reloadOnSave->setCheckable(true);
    actions.reloadOnSave->setChecked(true);
    actions.play = addItem(view, QStringLiteral("&Play"), QKeySequence(Qt::CTRL | Qt::Key_P));
    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    actions.shortcuts =
        addItem(help, QStringLiteral("&Keyboard shortcuts"), QKeySequence(Qt::Key_F1));
    actions.about = addItem(help, QStringLiteral("&About invmap"));
    actions.about->setMenuRole(QAction::AboutRole);
    return actions;
}

void showKeyboardShortcuts(QWidget* parent, const MenuActions& actions) {
    QString rows;
    const auto row = [&rows](const QString& key, const QString& what) {
        rows += QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>")
                    .arg(key.toHtmlEscaped(), what.toHtmlEscaped());
    };
    for (const QAction* action : {actions.open, actions.reload, actions.exportPreview, actions.quit,
                                  actions.play, actions.shortcuts})
        row(action->shortcut().toString(QKeySequence::NativeText), withoutMnemonic(action->text()));
    row(QStringLiteral("Alt+letter"), QStringLiteral("The menu item or button of that letter"));
    row(QStringLiteral("Tab, Shift+Tab"), QStringLiteral("The next or the previous control"));
    row(QStringLiteral("Return, Space"), QStringLiteral("Presses the focused button"));
    row(QStringLiteral("In the player:"), {});
    row(QStringLiteral("Space"), QStringLiteral("Pauses and resumes"));
    row(QStringLiteral("Left, Right"), QStringLiteral("One frame back or on, while paused"));
    row(QStringLiteral("Home"), QStringLiteral("Back to the first counter"));
    row(QStringLiteral("+, \u2212"), QStringLiteral("Zooms in or out, 1 to 8 times"));
    row(QStringLiteral("T"), QStringLiteral("The target's colours, or the texture's own"));
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Keyboard shortcuts"),
                    QStringLiteral("<table cellspacing=\"4\">%1</table>").arg(rows),
                    QMessageBox::Close, parent);
    box.setTextFormat(Qt::RichText);
    box.exec();
}

void showAbout(QWidget* parent) {
    QMessageBox::about(parent, QStringLiteral("About invmap"),
                       QStringLiteral("<p><b>invmap %1</b></p><p>Prepares the lookup tables of "
                                      "the plane-inversion texture effect and previews it.</p>"
                                      "<p>%2</p><p>%3</p>")
                           .arg(QLatin1String(INVMAP_VERSION),
                                QString::fromUtf8(INVMAP_COPYRIGHT_AND_LICENCE)
                                    .toHtmlEscaped()
                                    .trimmed()
                                    .replace(QLatin1Char('\n'), QStringLiteral("<br>")),
                                QLatin1String(INVMAP_HOME_PAGE)));
}
