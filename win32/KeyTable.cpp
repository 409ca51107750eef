/*
 * Shows the keys and their meanings in a window of its own and pumps messages until the user ends
 * it. showKeyTable creates the window hidden, measures both columns in the message font, places
 * the texts and the button from those sizes, then disables the owner and loops. The window
 * procedure only sets `done` in a state on showKeyTable's stack; the loop sees it, and the window
 * and then the font are released.
 */
#include "KeyTable.h"

#include "BaseWindow.h"
#include "Icon.h"
#include "Text.h"
#include "WindowClass.h"
#include "WindowPlacement.h"

#include <algorithm>

namespace {

constexpr int Margin = 12, Gap = 16, ButtonWidth = 90, ButtonHeight = 26;

// Closed by Close, Escape (IDCANCEL), Return (IDOK) or its close box.
struct KeyTableWindow : BaseWindow<KeyTableWindow> {
    bool done = false;

    static void registerClass() { registerWindowClass(KeyTableClass, windowProc); }
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_CLOSE ||
            (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))) {
            // The window stays alive here: returning 0 keeps DefWindowProcW from destroying it on
            // WM_CLOSE, and showKeyTable destroys it after its loop.
            done = true;
            return 0;
        }
        return DefWindowProcW(Handle, message, wParam, lParam);
    }
};

// The size `text` takes in `font`, each line on its own.
SIZE textSize(HWND window, HFONT font, const std::wstring& text) {
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, font);
    RECT area{0, 0, 0, 0};
    // DT_CALCRECT measures without drawing; DT_NOPREFIX counts an & as a plain character, as the
    // SS_NOPREFIX labels show it.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, DT_CALCRECT | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return {area.right, area.bottom};
}

HWND child(HWND parent, const wchar_t* kind, const std::wstring& text, DWORD style, RECT at, int id,
           HFONT font) {
    HWND made =
        CreateWindowExW(0, kind, text.c_str(), WS_CHILD | WS_VISIBLE | style, at.left, at.top,
                        at.right - at.left, at.bottom - at.top, parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return made;
}

} // namespace

std::pair<std::wstring, std::wstring> keyColumns(const std::vector<KeyRow>& rows) {
    std::wstring keys, meanings;
    for (const KeyRow& row : rows) {
        // Both columns break together, even before an empty meaning, so their lines stay level:
        // {"Space", "pause"} then {"In the player:", ""} gives "Space\r\nIn the player:" and
        // "pause\r\n".
        if (!keys.empty()) {
            keys += L"\r\n";
            meanings += L"\r\n";
        }
        keys += wide(row.keys);
        meanings += wide(row.meaning);
    }
    return {keys, meanings};
}

void showKeyTable(HWND owner, const wchar_t* title, const std::vector<KeyRow>& rows) {
    KeyTableWindow::registerClass();
    KeyTableWindow state;
    HWND window = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, KeyTableClass, title,
                                  WS_POPUP | WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT, CW_USEDEFAULT,
                                  100, 100, owner, nullptr, nullptr, &state);
    if (!window)
        return;
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
    const auto [keys, meanings] = keyColumns(rows);
    const SIZE left = textSize(window, font, keys), right = textSize(window, font, meanings);
    const int height = std::max(left.cy, right.cy);
    // Columns 100 and 200 wide and 150 high give a width of 340, a button from 238 to 328 across
    // and 174 to 200 down, and a client area 212 high.
    const int width = Margin + left.cx + Gap + right.cx + Margin;
    child(window, L"STATIC", keys, SS_NOPREFIX, {Margin, Margin, Margin + left.cx, Margin + height},
          0, font);
    child(window, L"STATIC", meanings, SS_NOPREFIX,
          {Margin + left.cx + Gap, Margin, width - Margin, Margin + height}, 0, font);
    const int buttonTop = Margin + height + Margin;
    HWND close =
        child(window, L"BUTTON", L"Close", WS_TABSTOP | BS_DEFPUSHBUTTON,
              {width - Margin - ButtonWidth, buttonTop, width - Margin, buttonTop + ButtonHeight},
              IDOK, font);
    RECT frame{0, 0, width, buttonTop + ButtonHeight + Margin};
    AdjustWindowRectEx(&frame, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE, WS_EX_DLGMODALFRAME);
    SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    setIcons(window, GetDpiForWindow(window));
    placeOnOwner(window, owner);
    EnableWindow(owner, FALSE);
    ShowWindow(window, SW_SHOWNORMAL);
    SetFocus(close);
    MSG message;
    // IsDialogMessageW turns Return and Escape into the IDOK and IDCANCEL commands that set
    // `done`.
    while (!state.done && GetMessageW(&message, nullptr, 0, 0) > 0)
        if (!IsDialogMessageW(window, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    // The owner is enabled before the window goes: were it still disabled, Windows would activate
    // some other window instead.
    EnableWindow(owner, TRUE);
    SetActiveWindow(owner);
    DestroyWindow(window);
    // The labels and the button use this font without owning it, so it is deleted after them.
    DeleteObject(font);
}
