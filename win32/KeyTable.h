#pragma once
// Help > Keyboard shortcuts on Windows: the keys and what they do in two columns, modal to the
// window, each meaning on the line of its key whatever the font.

#include "menu_table.h"

#include <string>
#include <utility>
#include <vector>
#include <windows.h>

constexpr const wchar_t* KeyTableClass = L"invmapKeys";
// The two columns' texts, a line a row: the keys, and what they do. A row with no meaning (a
// heading, "In the player:") stands in the keys' column alone.
std::pair<std::wstring, std::wstring> keyColumns(const std::vector<KeyRow>& rows);

// Shows the table until Close, Escape, Return or the window's close box.
void showKeyTable(HWND owner, const wchar_t* title, const std::vector<KeyRow>& rows);
