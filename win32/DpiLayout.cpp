/*
 * Keeps a window's controls, their shared font and the window's size in step with one DPI, from a
 * table of places designed at 96 DPI. add() fills the table, layOut() applies it and can be run
 * again at each new DPI, and dpiChanged() runs it for WM_DPICHANGED. The object owns the font its
 * controls draw with, so it has to live as long as they do.
 */
#include "DpiLayout.h"

int dpiOf(HWND window) {
    const UINT dpi = GetDpiForWindow(window);
    return dpi ? static_cast<int>(dpi) : 96;
}

int scaledTo(int length, int dpi) {
    // MulDiv rounds to the nearest pixel: 15 at 120 DPI is 18.75, so 19.
    return MulDiv(length, dpi, 96);
}

HFONT messageFont(int dpi) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0,
                                    static_cast<UINT>(dpi)))
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    return CreateFontIndirectW(&metrics.lfMessageFont);
}

DpiLayout::~DpiLayout() {
    if (font_)
        DeleteObject(font_);
}

HWND DpiLayout::add(HWND control, const Rect& place) {
    items_.push_back({control, place});
    return control;
}

void DpiLayout::layOut(HWND window, int dpi) {
    dpi_ = dpi;
    HFONT font = messageFont(dpi);
    for (const Item& item : items_) {
        SendMessageW(item.control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        const Rect& r = item.place;
        MoveWindow(item.control, scaledTo(r.x, dpi), scaledTo(r.y, dpi), scaledTo(r.width, dpi),
                   scaledTo(r.height, dpi), TRUE);
    }
    // Deleted only now that the controls hold the new font: WM_SETFONT does not pass ownership.
    if (font_)
        DeleteObject(font_);
    font_ = font;
    // The frame around the client area as the window now has it, at the DPI Windows gave it.
    RECT outer, client;
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    SetWindowPos(window, nullptr, 0, 0,
                 scaledTo(width_, dpi) + (outer.right - outer.left) - client.right,
                 scaledTo(height_, dpi) + (outer.bottom - outer.top) - client.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void DpiLayout::dpiChanged(HWND window, WPARAM wParam, LPARAM lParam) {
    const auto* suggested = reinterpret_cast<const RECT*>(lParam);
    // Only the suggested corner is taken; layOut() sets the size.
    SetWindowPos(window, nullptr, suggested->left, suggested->top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    layOut(window, HIWORD(wParam));
}
