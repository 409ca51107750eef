#pragma once
// The program's own kinds of window: the form, its picture areas, the player, the progress.

#include <windows.h>

// Registers `name` with `procedure`, the arrow cursor and the dialog colour behind it, and the
// class `style` (CS_OWNDC for a window drawn on at every frame). A second registration of a name
// fails harmlessly: the class is there.
void registerWindowClass(const wchar_t* name, WNDPROC procedure, UINT style = 0);
