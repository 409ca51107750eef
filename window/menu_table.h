#pragma once
// The window's menu as one table, from which each front-end makes its menu bar and keys, F1
// lists the keys with the player's, and `invmap --help` its key list: an item added is one
// row here and one action (window_actions.h). Texts are UTF-8.

#include <array>
#include <string>
#include <vector>

enum class MenuCommand {
    NewImage,
    Open,
    StartSample,
    Reload,
    ExportPreview,
    Compare,
    SavePalette,
    Quit,
    ReloadOnSave,
    Play,
    Texture,
    Shortcuts,
    About,
};

// An item's key: Ctrl and a letter, or a function key; either may be none. Where the toolkit
// names a standard key for the item, it takes that (the same on Linux and Windows).
enum class StandardKey { None, New, Open };
struct MenuKey {
    char ctrlLetter = 0; // 'N': Ctrl+N
    int function = 0;    // 5: F5
    StandardKey standard = StandardKey::None;
};

// When an item can be chosen.
enum class EnabledWhen { Always };

struct MenuItem {
    const char* menu;  // "&File", with its mnemonic
    const char* label; // "&Open…", with its mnemonic
    MenuKey key;
    MenuCommand command;
    const char* help;             // what --help says it does; null: not in its key list
    bool separatorBefore = false; // a separator above it
    bool checkable = false;       // on or off, on at the start
    EnabledWhen enabled = EnabledWhen::Always;
};

extern const std::array<MenuItem, 13> MenuItems;
// The menus in the menu bar's order: "&File", "&View", "&Help".
std::vector<const char*> menuNames();
const MenuItem& menuItem(MenuCommand command);

// "Ctrl+N", "F5"; empty where the item has no key.
std::string keyName(const MenuKey& key);
// A label as a sentence names it: no mnemonic's "&", no ellipsis: "Open".
std::string plainLabel(const char* label);

// The rows of F1's list: each key of the menu with its item, the window's own keys, then the
// player's under a row of their own ("In the player:", no meaning).
struct KeyRow {
    std::string keys, meaning;
};
std::vector<KeyRow> keyboardShortcuts();
// `invmap --help`'s key list, "  F5        File > Reload: read the credits image again...",
// wrapped to fit 80 columns.
std::string helpKeyList();

// Help > About invmap: its name and version, what it does, its copyright and licence, its home
// page; one paragraph each.
std::vector<std::string> aboutParagraphs();
