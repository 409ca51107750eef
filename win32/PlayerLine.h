#pragma once
// The player's counter line and inspector's line on Windows: a child window that shows one line
// of text, set and read as a static control's (WM_SETTEXT, WM_GETTEXT, WM_SETFONT), drawn from
// a picture of each character made once with the font, so that a new counter or pixel at every
// frame costs copying the characters that changed onto the screen, not laying out and drawing
// the line's text again.
// The line is drawn from the top-left corner in the dialog's colours, each character at its
// width in the font, without kerning, as GDI draws a line of text; what does not fit is cut off.

#include <windows.h>

// Registers the window class once; the line is made with CreateWindowExW(PlayerLineClass).
extern const wchar_t* const PlayerLineClass;
void registerPlayerLine();
