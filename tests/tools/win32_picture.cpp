// Draws the README's picture of the Windows window from the build: invmap.exe's window after two
// "Generate" presses with 23 "Test" presses between them, as the screen shows it, written as a
// 24-bit bitmap. Run under Wine on a display of its own by scripts/make-pictures.
// usage: win32_picture OUT.bmp   (the window works in the working directory)
#include "Unit1.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>
#include <windows.h>

namespace {

// Runs the messages that are waiting, as the message loop would.
void pump(TForm1& form) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        if (!form.takeKey(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
}

void put(std::ofstream& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>(value >> (8 * i) & 0xFF));
}

// The screen's pixels of `window` from its menu bar down, without the frame the window manager
// draws (there is none on the picture's display), bottom-up BGR rows as a bitmap file holds them.
bool writeWindow(HWND window, const char* name) {
    RECT area{};
    GetClientRect(window, &area);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
    MENUBARINFO menu{};
    menu.cbSize = sizeof menu;
    if (GetMenuBarInfo(window, OBJID_MENU, 0, &menu))
        area.top = menu.rcBar.top;
    const int width = area.right - area.left, height = area.bottom - area.top;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof info.bmiHeader, width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    BitBlt(dc, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    GdiFlush();
    const std::uint32_t row = (static_cast<std::uint32_t>(width) * 3 + 3) / 4 * 4;
    const std::uint32_t size = row * static_cast<std::uint32_t>(height);
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.put('B');
    out.put('M');
    put(out, 54 + size, 4);
    put(out, 0, 4);
    put(out, 54, 4);
    out.write(reinterpret_cast<const char*>(&info.bmiHeader), sizeof info.bmiHeader);
    out.write(static_cast<const char*>(bits), size);
    out.close();
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: win32_picture OUT.bmp\n");
        return 2;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    GeneratorState state;
    TForm1 form(state, {}, GetModuleHandleW(nullptr));
    ShowWindow(form.Handle, SW_SHOWNORMAL);
    UpdateWindow(form.Handle);
    SendMessageW(form.Button1, BM_CLICK, 0, 0);
    for (int press = 0; press < 23; ++press)
        SendMessageW(form.Button2, BM_CLICK, 0, 0);
    SendMessageW(form.Button1, BM_CLICK, 0, 0);
    // Drawn on the screen: every message handled and every window painted, twice over a while.
    for (int round = 0; round < 10; ++round) {
        pump(form);
        RedrawWindow(form.Handle, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        Sleep(50);
    }
    pump(form);
    if (!writeWindow(form.Handle, argv[1])) {
        std::fprintf(stderr, "win32_picture: \"%s\": cannot be written\n", argv[1]);
        return 1;
    }
    return 0;
}
