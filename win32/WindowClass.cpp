/*
 * Describes a window class with the given procedure and style and registers it under its name for
 * the running executable.
 */
#include "WindowClass.h"

void registerWindowClass(const wchar_t* name, WNDPROC procedure, UINT style) {
    WNDCLASSEXW kind{};
    kind.cbSize = sizeof kind;
    kind.style = style;
    kind.lpfnWndProc = procedure;
    kind.hInstance = GetModuleHandleW(nullptr);
    kind.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    kind.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    kind.lpszClassName = name;
    RegisterClassExW(&kind);
}
