/*
 * Derives the menu names, key names, window titles and key lists from the one table of menu items.
 * Labels go through plainLabel wherever they stand in running text, and an item whose keyName is
 * empty drops out of both key lists.
 */
#include "menu_table.h"

#include "player_clock.h"
#include "version.h"

#include <algorithm>

std::vector<const char*> menuNames() {
    std::vector<const char*> names;
    // Looks back at the last name only, so the rows of one menu must stand together; a menu split
    // in two would be named twice.
    for (const MenuItem& item : MenuItems)
        if (names.empty() || std::string(names.back()) != item.menu)
            names.push_back(item.menu);
    return names;
}

const MenuItem& menuItem(MenuCommand command) {
    // The result is dereferenced unchecked: a new MenuCommand needs its row in MenuItems before it
    // is looked up.
    return *std::find_if(MenuItems.begin(), MenuItems.end(),
                         [command](const MenuItem& item) { return item.command == command; });
}

std::string keyName(const MenuKey& key) {
    if (key.ctrlLetter)
        return std::string("Ctrl+") + key.ctrlLetter;
    std::string name;
    if (key.function)
        name = 'F' + std::to_string(key.function);
    return name;
}

std::string plainLabel(const char* label) {
    std::string plain;
    for (const char* c = label; *c; ++c) {
        // Of a doubled "&&" the first is kept and the second dropped, so "A && B" reads "A & B".
        if (*c == '&' && c[1] != '&')
            continue;
        plain += *c;
    }
    const std::string ellipsis = "\u2026";
    if (plain.ends_with(ellipsis))
        plain.resize(plain.size() - ellipsis.size());
    return plain;
}

std::string windowTitleOf(MenuCommand command) {
    const std::string shows = plainLabel(menuItem(command).label);
    // The space before the name makes it match as a whole word only.
    return shows.ends_with(std::string(" ") + ProgramName) ? shows
                                                           : shows + " \u2013 " + ProgramName;
}

std::vector<KeyRow> keyboardShortcuts() {
    std::vector<KeyRow> rows;
    for (const MenuItem& item : MenuItems)
        if (const std::string key = keyName(item.key); !key.empty())
            rows.push_back({key, plainLabel(item.label)});
    rows.push_back({"Alt+letter", "Opens the menu of that underlined letter"});
    rows.push_back({"Tab, Shift+Tab", "The next or the previous control"});
    rows.push_back({"Return, Space", "Presses the focused button"});
    rows.push_back({PlayerKeysHeading, ""});
    for (const KeyMeaning& key : PlayerKeyMeanings)
        rows.push_back({key.keys, key.meaning});
    return rows;
}

namespace {

// `text` after `first`, its words wrapped within 79 columns, the
// lines after it indented by `hanging`.
std::string wrapped(const std::string& first, std::size_t hanging, const std::string& text) {
    constexpr std::size_t Columns = 79; // as GNU programs keep --help
    std::string out = first, line = first;
    std::size_t at = 0;
    while (at < text.size()) {
        // At the last word find returns npos, which is cut to the text's end; `at` then passes it
        // and the loop stops.
        const std::size_t end = std::min(text.find(' ', at), text.size());
        const std::string word = text.substr(at, end - at);
        at = end + 1;
        // Nothing but the indent on the line yet: the word goes in without a space or a break, so
        // one too long for the columns stays whole.
        const bool fresh = line.size() <= hanging;
        if (!fresh && line.size() + 1 + word.size() > Columns) {
            out += '\n' + std::string(hanging, ' ');
            line = std::string(hanging, ' ');
        } else if (!fresh) {
            out += ' ';
            line += ' ';
        }
        out += word;
        line += word;
    }
    return out + '\n';
}

// Where --help's keys and their texts begin.
constexpr std::size_t KeyColumn = 2, TextColumn = 12;

} // namespace

std::string helpKeyList() {
    std::string list;
    const auto row = [&list](const std::string& key, const std::string& text) {
        std::string first = std::string(KeyColumn, ' ') + key;
        // Pads to the text column but keeps at least one blank after the key: "  Generate" is 10
        // long and becomes 12.
        first.resize(std::max(first.size() + 1, TextColumn), ' ');
        list += wrapped(first, TextColumn, text);
    };
    row("Generate", "log the coming frame's offsets in the text area and show the frame");
    row("Test", "advance the frame counter");
    for (const MenuItem& item : MenuItems) {
        const std::string key = keyName(item.key);
        // Null and empty help differ: null leaves the item out, while empty lists its place alone,
        // as in "File > Quit".
        if (key.empty() || !item.help)
            continue;
        const std::string place = plainLabel(item.menu) + " > " + plainLabel(item.label);
        row(key, place + (*item.help ? ": " + std::string(item.help) : ""));
    }
    return list;
}

std::vector<std::string> aboutParagraphs() {
    std::string licence = INVMAP_COPYRIGHT_AND_LICENCE;
    while (!licence.empty() && licence.back() == '\n')
        licence.pop_back();
    return {"invmap " INVMAP_VERSION,
            "Prepares the lookup tables of the plane-inversion texture effect and previews it.",
            licence, INVMAP_HOME_PAGE};
}
