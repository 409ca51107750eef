#pragma once
// The window's menu bar: what invmap can do, each item made in one place with its mnemonic, its
// standard key and the handler of Form1 it runs.

class QAction;
class QMainWindow;
class QWidget;
class TForm1;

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

MenuActions addMainMenu(TForm1* form);

// Help > Keyboard shortcuts: every key of the window, those of the menu read from `window`'s
// menu bar, and the player's.
void showKeyboardShortcuts(QMainWindow* window);
// Help > About invmap: its version and licence.
void showAbout(QWidget* parent);
