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

struct MenuActions {
    QAction* newImage;      // File > New credits image... Ctrl+N
    QAction* open;          // File > Open...            Ctrl+O
    QAction* startSample;   // File > Start from the sample...
    QAction* reload;        // File > Reload             F5
    QAction* exportPreview; // File > Export preview... Ctrl+E
    QAction* compare;       // File > Compare with a screenshot...
    QAction* savePalette;   // File > Save the target palette...
    QAction* quit;          // File > Quit               Ctrl+Q
    QAction* reloadOnSave;  // View > Reload on save     checked
    QAction* play;          // View > Play               Ctrl+P
    QAction* texture;       // View > Texture            Ctrl+T
    QAction* shortcuts;     // Help > Keyboard shortcuts F1
    QAction* about;         // Help > About invmap
};

// The menu bar of `window`, each item running `run` with its command and, for an item that is
// on or off, whether it is now on.
using MenuRunner = std::function<void(MenuCommand command, bool on)>;
MenuActions addMainMenu(QMainWindow* window, const MenuRunner& run);

// Help > Keyboard shortcuts: the rows of keys and what they do, in a table.
void showKeyboardShortcuts(QWidget* parent, const std::vector<KeyRow>& rows);
// Help > About invmap: its paragraphs, the first, its name and version, in bold.
void showAbout(QWidget* parent, const std::vector<std::string>& paragraphs);
