#pragma once
// The player's own words beside its title (menu_table.h), its line, its inspector and its keys
// (player_clock.h, player_frame.h), for every front-end. UTF-8; "&" marks a mnemonic.

constexpr const char* TargetColoursCaption = "As the &target draws it (T)";
constexpr const char* TargetColoursLegend =
    "Codes 1 to 5 in the five target colours; code 0 in magenta.";
constexpr const char* GoToCounterCaption = "&Go to counter (Ctrl+G):";
constexpr const char* CounterRefusal =
    "A counter is a whole number from \u22122147483648 to 2147483647.";
constexpr const char* ClosePlayerCaption = "Close";
