// The menu's table, from which both windows make their menus and keys, F1 its list and
// `invmap --help` its key list.
#include "menu_table.h"
#include "player_clock.h"

#include <cctype>
#include <gtest/gtest.h>
#include <set>

namespace {

char mnemonicOf(const char* label) {
    for (const char* c = label; *c; ++c)
        if (*c == '&' && c[1] != '&')
            return static_cast<char>(std::tolower(static_cast<unsigned char>(c[1])));
    return 0;
}

} // namespace

// Every item has a mnemonic of its own within its menu, and every key is one item's.
TEST(MenuTable, EachMnemonicAndKeyIsOneItems) {
    std::set<std::string> keys;
    for (const char* menu : menuNames()) {
        std::set<char> mnemonics;
        for (const MenuItem& item : MenuItems) {
            if (std::string(item.menu) != menu)
                continue;
            SCOPED_TRACE(item.label);
            EXPECT_NE(mnemonicOf(item.label), 0);
            EXPECT_TRUE(mnemonics.insert(mnemonicOf(item.label)).second) << "twice in " << menu;
            if (const std::string key = keyName(item.key); !key.empty()) {
                EXPECT_TRUE(keys.insert(key).second) << key << " twice";
            }
            EXPECT_EQ(&menuItem(item.command), &item);
        }
    }
    const std::vector<const char*> menus = menuNames();
    EXPECT_EQ(std::vector<std::string>(menus.begin(), menus.end()),
              (std::vector<std::string>{"&File", "&View", "&Help"}));
}

TEST(MenuTable, KeysAndLabelsAsSentencesNameThem) {
    EXPECT_EQ(keyName({'N', 0, StandardKey::New}), "Ctrl+N");
    EXPECT_EQ(keyName({0, 5}), "F5");
    EXPECT_EQ(keyName({}), "");
    EXPECT_EQ(plainLabel("&Open\u2026"), "Open");
    EXPECT_EQ(plainLabel("Save the target &palette\u2026"), "Save the target palette");
    EXPECT_EQ(plainLabel("Fish && &chips"), "Fish & chips");
}

// F1 lists every key of the menu with its item, then the window's own keys, then the player's.
TEST(MenuTable, FOneListsEveryKeyOfTheMenuAndThePlayer) {
    const std::vector<KeyRow> rows = keyboardShortcuts();
    std::size_t at = 0;
    for (const MenuItem& item : MenuItems)
        if (const std::string key = keyName(item.key); !key.empty()) {
            ASSERT_LT(at, rows.size());
            EXPECT_EQ(rows[at].keys, key);
            EXPECT_EQ(rows[at].meaning, plainLabel(item.label));
            ++at;
        }
    EXPECT_EQ(rows.size(), at + 4 + PlayerKeyMeanings.size());
    EXPECT_EQ(rows[at + 3].keys, "In the player:");
    EXPECT_EQ(rows.back().keys, PlayerKeyMeanings.back().keys);
}

// --help names each keyed item as "Menu > Item" after its key, every line within 79 columns.
TEST(MenuTable, TheHelpsKeyListFitsSeventyNineColumns) {
    const std::string list = helpKeyList();
    EXPECT_TRUE(list.starts_with("  Generate  log the coming frame's offsets"));
    EXPECT_NE(list.find("\n  F5        File > Reload: read the credits image again"),
              std::string::npos);
    EXPECT_NE(list.find("\n  Ctrl+Q    File > Quit\n"), std::string::npos);
    EXPECT_NE(list.find("\n  Ctrl+P    View > Play: the player, at 50 frames a second; in it"
                        " Space pauses,\n            Left and Right step"),
              std::string::npos)
        << list;
    std::size_t begin = 0;
    while (begin < list.size()) {
        const std::size_t end = list.find('\n', begin);
        EXPECT_LE(end - begin, 79u) << list.substr(begin, end - begin);
        begin = end + 1;
    }
    EXPECT_EQ(list.back(), '\n');
}

TEST(MenuTable, AboutTellsTheVersionLicenceAndHomePage) {
    const std::vector<std::string> about = aboutParagraphs();
    ASSERT_EQ(about.size(), 4u);
    EXPECT_TRUE(about[0].starts_with("invmap 1."));
    EXPECT_NE(about[2].find("License: MIT"), std::string::npos);
    EXPECT_TRUE(about[3].starts_with("https://"));
}

// The windows an item opens are titled in one form in both windows: what they show, then the
// program's name; the About box names the program once.
TEST(MenuTable, EveryWindowsTitleHasOneForm) {
    const struct {
        MenuCommand command;
        const char* title;
    } cases[] = {
        {MenuCommand::Play, "Play \u2013 invmap"},
        {MenuCommand::Texture, "Texture \u2013 invmap"},
        {MenuCommand::ExportPreview, "Export preview \u2013 invmap"},
        {MenuCommand::Compare, "Compare with a screenshot \u2013 invmap"},
        {MenuCommand::Shortcuts, "Keyboard shortcuts \u2013 invmap"},
        {MenuCommand::About, "About invmap"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(windowTitleOf(k.command), k.title);
}
