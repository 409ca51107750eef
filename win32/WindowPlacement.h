#pragma once
// Where the program's windows open on the screen: each over the window it belongs to, as a
// Windows user expects of a program's dialogs and tool windows.

#include <windows.h>

// Moves `window`, at its size, to be centred on `owner`, within the work area of the owner's
// monitor (the taskbar left free); on the primary monitor's work area where there is no owner.
void placeOnOwner(HWND window, HWND owner);

// Shows again a window that was closed (hidden) where it was last and as it was (maximised, say;
// restored where minimised), unless that place now lies on no monitor (one was taken away or
// changed): then it opens centred on `owner` again.
void showWhereItWas(HWND window, HWND owner);
