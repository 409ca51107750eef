#pragma once
// The player's frame on Windows: a child window that keeps one frame as the 32-bit words of a
// top-down DIB (0xFFRRGGBB, what renderFrameWords writes) and paints it from its top-left
// corner, each pixel a zoom x zoom block of device pixels, copied onto the device pixel for
// pixel: at zoom 1 the words themselves, else a band of frame rows at a time enlarged into one
// small kept picture, so that no stretching is done by GDI and no whole enlarged frame passes
// through memory.

#include "frame.h"

#include <string>
#include <windows.h>

// Registers the window class once; the view is made with CreateWindowExW(FrameViewClass).
extern const wchar_t* const FrameViewClass;
void registerFrameView();

// The words the view shows, to be written whole (renderFrameWords) before showFrameWords.
FrameWords frameWordsOf(HWND view);
// Shows the words written at `zoom` (1 or more): copied onto the screen at once while the view
// is seen at the zoom it had, else painted when the system asks.
void showFrameWords(HWND view, int zoom);
// The frames painted onto the screen so far, for measuring what playing costs.
long framesPainted(HWND view);

// Sets `control`'s text where it differs from the one it shows: a control set to the same text
// repaints all the same, and the player sets its lines at every frame.
void showText(HWND control, const std::wstring& text);
