// Draws the README's picture of the Windows window from the build: invmap.exe's window after two
// "Generate" presses with 23 "Test" presses between them, as the screen shows it, written as an
// RGB PNG without time stamps. Run under Wine on a display of its own by scripts/make-pictures.
// usage: win32_picture OUT.png   (the window works in the working directory)
#include "Unit1.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <png.h>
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

// `rows` of 24-bit BGR pixels, top row first, as an RGB PNG.
bool writePng(const char* name, int width, int height, std::vector<std::uint8_t>& rows) {
    FILE* file = std::fopen(name, "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool written = false;
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                     8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_set_compression_level(png, 9);
        png_write_info(png, info);
        png_set_bgr(png);
        for (int y = 0; y < height; ++y)
            png_write_row(png, rows.data() + static_cast<std::size_t>(y) * width * 3);
        png_write_end(png, nullptr);
        written = true;
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 && written;
}

// The screen's pixels of `window` from its menu bar down, without the frame a window manager
// would draw (the picture's display has none), as the PNG `name`.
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
    // Rows from the top, three bytes a pixel, each padded to four bytes.
    info.bmiHeader = {sizeof info.bmiHeader, width, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    BitBlt(dc, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    GdiFlush();
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        std::copy_n(static_cast<const std::uint8_t*>(bits) + y * stride, width * 3,
                    rows.begin() + static_cast<std::ptrdiff_t>(y) * width * 3);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return writePng(name, width, height, rows);
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: win32_picture OUT.png\n");
        return 2;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    GeneratorState state;
    TForm1 form(state, {}, GetModuleHandleW(nullptr));
    form.FormCreate(nullptr); // the start-up, before the window is first shown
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
