#pragma once
// The window's menu as one table, from which each front-end makes its menu bar and keys, F1
// lists the keys with the player's, and `invmap --help` its key list: an item added is one
// row here and one action (window_actions.h). Texts are UTF-8.

#include <span>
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

// The menu, item by item in the menu bar's order: an item added is one row here, its command
// above, and its action (WindowActions::run).
inline constexpr MenuItem MenuRows[] = {
    {"&File",
     "&New credits image\u2026",
     {'N', 0, StandardKey::New},
     MenuCommand::NewImage,
     "write a credits image to draw in, and work on it"},
    {"&File",
     "&Open\u2026",
     {'O', 0, StandardKey::Open},
     MenuCommand::Open,
     "open another credits image, write the tables beside it"},
    {"&File", "Start from the &sample\u2026", {}, MenuCommand::StartSample, nullptr},
    {"&File",
     "&Reload",
     {0, 5},
     MenuCommand::Reload,
     "read the credits image again and write the tables"},
    {"&File",
     "&Export preview\u2026",
     {'E'},
     MenuCommand::ExportPreview,
     "the loop from the counter as a GIF, or the frame as a PNG, as invmap-tables writes them"},
    {"&File", "&Compare with a screenshot\u2026", {}, MenuCommand::Compare, nullptr},
    {"&File", "Save the target &palette\u2026", {}, MenuCommand::SavePalette, nullptr},
    // Ctrl+Q wherever the system names no key of its own for quitting, as on Windows.
    {"&File", "&Quit", {'Q'}, MenuCommand::Quit, "", true},
    {"&View", "Reload on &save", {}, MenuCommand::ReloadOnSave, nullptr, false, true},
    {"&View",
     "&Play",
     {'P'},
     MenuCommand::Play,
     "the player, at 50 frames a second; in it Space pauses, Left and Right step, Home goes "
     "back, + and - zoom, T shows the target's colours"},
    {"&View",
     "&Texture",
     {'T'},
     MenuCommand::Texture,
     "the texels enlarged with their codes, the texture check in full"},
    {"&Help", "&Keyboard shortcuts", {0, 1}, MenuCommand::Shortcuts, ""},
    {"&Help", "&About invmap", {}, MenuCommand::About, nullptr},
};
inline constexpr std::span<const MenuItem> MenuItems{MenuRows};
// The menus in the menu bar's order: "&File", "&View", "&Help".
std::vector<const char*> menuNames();
const MenuItem& menuItem(MenuCommand command);

// "Ctrl+N", "F5"; empty where the item has no key.
std::string keyName(const MenuKey& key);
// A label as a sentence names it: no mnemonic's "&", no ellipsis: "Open".
std::string plainLabel(const char* label);

// The program's name, as its message boxes are titled.
constexpr const char* ProgramName = "invmap";
// The title of the window (or dialog, or its progress window) that `command` opens, in one form
// in both windows: what it shows, its item's plain label, then the program's name, as Windows'
// and the desktops' title bars read: "Play – invmap"; a label that names the program
// already stands alone: "About invmap".
std::string windowTitleOf(MenuCommand command);

// The row that heads the player's keys in the key list.
constexpr const char* PlayerKeysHeading = "In the player:";

// The rows of F1's list: each key of the menu with its item, the window's own keys, then the
// player's under a row of their own ("In the player:", no meaning).
struct KeyRow {
    std::string keys, meaning;
};
std::vector<KeyRow> keyboardShortcuts();
// `invmap --help`'s key list, "  F5        File > Reload: read the credits image again...",
// wrapped within 79 columns.
std::string helpKeyList();

// Help > About invmap: its name and version, what it does, its copyright and licence, its home
// page; one paragraph each.
std::vector<std::string> aboutParagraphs();
