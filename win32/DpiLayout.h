#pragma once
// Every window of invmap.exe at its monitor's DPI: lengths designed at 96 dots an inch scaled
// by the monitor's true factor, and the text in Windows' message font at that DPI, laid out
// again when the window is moved to a monitor of another DPI (WM_DPICHANGED).

#include "layout.h"

#include <vector>
#include <windows.h>

int dpiOf(HWND window);            // the window's DPI; 96 where Windows does not tell
int scaledTo(int length, int dpi); // a length at 96 DPI in device pixels at `dpi`
HFONT messageFont(int dpi);        // Windows' message font at `dpi`; the caller deletes it

// A window's controls laid out from a table: each child at its place in 96-DPI pixels, and the
// client area's designed size, scaled to the window's DPI with the message font at that DPI.
class DpiLayout {
public:
    DpiLayout(int width, int height) : width_(width), height_(height) {}
    ~DpiLayout();
    DpiLayout(const DpiLayout&) = delete;
    DpiLayout& operator=(const DpiLayout&) = delete;

    // `control` at `place`; the control.
    HWND add(HWND control, const Rect& place);
    // The controls, their font and the size of `window`, their parent, (its place kept) at
    // `dpi`.
    void layOut(HWND window, int dpi);
    // WM_DPICHANGED's: laid out at the new DPI, at the top-left corner Windows suggests.
    void dpiChanged(HWND window, WPARAM wParam, LPARAM lParam);
    int dpi() const { return dpi_; }
    HFONT font() const { return font_; }

private:
    struct Item {
        HWND control;
        Rect place;
    };
    int width_, height_;
    std::vector<Item> items_;
    HFONT font_ = nullptr;
    int dpi_ = 96;
};
