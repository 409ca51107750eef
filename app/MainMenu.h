#pragma once
// The window's menu bar, made from the menu's table (menu_table.h): each item with its mnemonic,
// its key and its command, which the window runs.

#include "menu_table.h"

#include <functional>
#include <string>
#include <vector>

class QAction;
class QMainWindow;
class QWidget;

// The menu bar's actions, one a row of the menu's table, in its order.
struct MenuActions {
    std::vector<QAction*> items;
    QAction* operator[](MenuCommand command) const;
};

// The menu bar of `window`, each item running `run` with its command and, for an item that is
// on or off, whether it is now on.
using MenuRunner = std::function<void(MenuCommand command, bool on)>;
MenuActions addMainMenu(QMainWindow* window, const MenuRunner& run);

// Help > Keyboard shortcuts: the rows of keys and what they do, in a table.
void showKeyboardShortcuts(QWidget* parent, const std::vector<KeyRow>& rows);
// Help > About invmap: its paragraphs, the first, its name and version, in bold.
void showAbout(QWidget* parent, const std::vector<std::string>& paragraphs);
