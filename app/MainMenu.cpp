/*
 * Builds the menu bar from the table of items and shows two help boxes. Each table row becomes one
 * action, whose trigger passes the row's command and its on or off state to the caller's runner.
 * Actions are stored in table order, which the lookup by command relies on.
 */
#include "MainMenu.h"

#include "QtPaths.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <map>
#include <string>

namespace {

QKeySequence qtKey(const MenuKey& key) {
    switch (key.standard) {
    case StandardKey::New:
        return QKeySequence::New;
    case StandardKey::Open:
        return QKeySequence::Open;
    case StandardKey::None:
        break;
    }
    // Qt's letter keys are consecutive, as the letters are: 'O' is 14 past 'A', giving Key_A + 14,
    // which is Key_O. Zero means no letter.
    if (key.ctrlLetter)
        return QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_A + (key.ctrlLetter - 'A')));
    // Function keys count from 1, so 5 gives Key_F1 + 4, which is F5.
    if (key.function)
        return QKeySequence(static_cast<Qt::Key>(Qt::Key_F1 + key.function - 1));
    return {};
}

} // namespace

QAction* MenuActions::operator[](MenuCommand command) const {
    // The row's distance from the table's start is the action's index, so menuItem() must return a
    // reference into MenuItems itself, not to a copy. With no actions added, at() throws.
    return items.at(static_cast<std::size_t>(&menuItem(command) - MenuItems.data()));
}

MenuActions addMainMenu(QMainWindow* window, const MenuRunner& run) {
    MenuActions actions{};
    std::map<std::string, QMenu*> menus;
    for (const char* name : menuNames())
        menus[name] = window->menuBar()->addMenu(qtText(name));
    for (const MenuItem& item : MenuItems) {
        // An item's menu must be among menuNames(): for another name the map would give a null
        // pointer, used just below.
        QMenu* menu = menus[item.menu];
        if (item.separatorBefore)
            menu->addSeparator();
        QAction* action = menu->addAction(qtText(item.label));
        action->setShortcut(qtKey(item.key));
        action->setCheckable(item.checkable);
        // Items that can be on or off start on.
        action->setChecked(item.checkable);
        if (item.command == MenuCommand::Quit)
            action->setMenuRole(QAction::QuitRole);
        if (item.command == MenuCommand::About)
            action->setMenuRole(QAction::AboutRole);
        const MenuCommand command = item.command;
        // The runner is captured by copy, because the action outlives this call and the reference
        // to it.
        QObject::connect(action, &QAction::triggered, window,
                         [run, command](bool on) { run(command, on); });
        actions.items.push_back(action);
    }
    return actions;
}

void showKeyboardShortcuts(QWidget* parent, const std::vector<KeyRow>& rows) {
    QString table;
    for (const KeyRow& row : rows)
        table += QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>")
                     .arg(qtText(row.keys).toHtmlEscaped(), qtText(row.meaning).toHtmlEscaped());
    QMessageBox box(QMessageBox::NoIcon, qtText(windowTitleOf(MenuCommand::Shortcuts)),
                    QStringLiteral("<table cellspacing=\"4\">%1</table>").arg(table),
                    QMessageBox::Close, parent);
    box.setTextFormat(Qt::RichText);
    box.exec();
}

void showAbout(QWidget* parent, const std::vector<std::string>& paragraphs) {
    QString text;
    bool first = true;
    for (const std::string& paragraph : paragraphs) {
        // Escaping comes before the line breaks go in; the other way round, the <br> tags would
        // show as text.
        const QString html =
            qtText(paragraph).toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        text +=
            QStringLiteral("<p>%1</p>").arg(first ? QStringLiteral("<b>%1</b>").arg(html) : html);
        first = false;
    }
    QMessageBox::about(parent, qtText(windowTitleOf(MenuCommand::About)), text);
}
