#pragma once
// The window's menu bar: what invmap can do, each with its mnemonic and standard key.

class QAction;
class QMainWindow;
class QWidget;

struct MenuActions {
    QAction* open;          // File > Open...            Ctrl+O
    QAction* startSample;   // File > Start from the sample...
    QAction* reload;        // File > Reload             F5
    QAction* exportPreview; // File > Export preview... Ctrl+E
    QAction* quit;          // File > Quit               Ctrl+Q
    QAction* reloadOnSave;  // View > Reload on save     checked
    QAction* play;          // View > Play               Ctrl+P
    QAction* shortcuts;     // Help > Keyboard shortcuts F1
    QAction* about;         // Help > About invmap
};

MenuActions addMainMenu(QMainWindow* window);

// Help > Keyboard shortcuts: every key of the window, those of the menu as the menu gives them.
void showKeyboardShortcuts(QWidget* parent, const MenuActions& actions);
// Help > About invmap: its version and licence.
void showAbout(QWidget* parent);
