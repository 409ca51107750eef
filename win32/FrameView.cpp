#include "FrameView.h"

#include "WindowClass.h"

#include <algorithm>
#include <array>
#include <vector>

const wchar_t* const FrameViewClass = L"invmapFrame";

namespace {

// Frame rows enlarged at a time: at zoom 8 a band is 1280 x 104 device pixels (520 KiB), which
// stays in a core's cache until it is copied onto the device.
constexpr int BandRows = 13;
static_assert(FrameHeight % BandRows == 0, "whole bands");

struct ViewState {
    std::array<std::uint32_t, FrameWidth * FrameHeight> words{};
    int zoom = 0; // 0: nothing shown yet
    std::vector<std::uint32_t> band;
    long painted = 0;
};

ViewState& stateOf(HWND view) {
    return *reinterpret_cast<ViewState*>(GetWindowLongPtrW(view, GWLP_USERDATA));
}

BITMAPINFO topDownDib(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// `pixels` (width x height, top row first) onto the device at (left, top), a pixel a pixel.
void copyOnto(HDC dc, int left, int top, int width, int height, const std::uint32_t* pixels) {
    const BITMAPINFO info = topDownDib(width, height);
    SetDIBitsToDevice(dc, left, top, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                      static_cast<UINT>(height), pixels, &info, DIB_RGB_COLORS);
}

// What lies beside and below the frame, in the dialog colour: the frame itself is painted once.
void fillAround(HDC dc, const RECT& client, int width, int height) {
    const HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    const RECT right{width, 0, client.right, client.bottom};
    const RECT below{0, height, std::min<LONG>(width, client.right), client.bottom};
    for (const RECT& r : {right, below})
        if (r.left < r.right && r.top < r.bottom)
            FillRect(dc, &r, face);
}

void paint(HWND view, HDC dc) {
    RECT client;
    GetClientRect(view, &client);
    ViewState& state = stateOf(view);
    const int zoom = state.zoom;
    if (zoom == 0) {
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        return;
    }
    const int width = FrameWidth * zoom;
    fillAround(dc, client, width, FrameHeight * zoom);
    if (zoom == 1)
        return copyOnto(dc, 0, 0, FrameWidth, FrameHeight, state.words.data());
    RECT clip;
    if (GetClipBox(dc, &clip) == NULLREGION)
        return;
    state.band.resize(static_cast<std::size_t>(width) * BandRows * zoom);
    const int bandHeight = BandRows * zoom;
    for (int first = 0; first < FrameHeight; first += BandRows) {
        const int top = first * zoom;
        if (top >= clip.bottom || top + bandHeight <= clip.top)
            continue; // a band the paint does not reach
        zoomFrameWords(state.words, {first, BandRows}, zoom, state.band.data(), width);
        copyOnto(dc, 0, top, width, bandHeight, state.band.data());
    }
}

LRESULT CALLBACK viewProc(HWND view, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCCREATE:
        SetWindowLongPtrW(view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new ViewState));
        break;
    case WM_NCDESTROY:
        delete &stateOf(view);
        SetWindowLongPtrW(view, GWLP_USERDATA, 0);
        break;
    case WM_NCHITTEST:
        return HTTRANSPARENT; // the mouse is the player's: a click pauses
    case WM_ERASEBKGND:
        return 1; // painted whole in WM_PAINT, without a flicker between
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(view, &ps);
        paint(view, dc);
        EndPaint(view, &ps);
        ++stateOf(view).painted;
        return 0;
    }
    case WM_PRINTCLIENT:
        paint(view, reinterpret_cast<HDC>(wParam));
        return 0;
    default:
        break;
    }
    return DefWindowProcW(view, message, wParam, lParam);
}

} // namespace

void registerFrameView() {
    // A DC of its own, kept: it is drawn on at every frame.
    registerWindowClass(FrameViewClass, viewProc, CS_OWNDC);
}

FrameWords frameWordsOf(HWND view) {
    return FrameWords(stateOf(view).words);
}

// Copied onto the screen at once, through the view's own DC: a paint of its own at every frame
// would cost the rounds of invalidating, a paint message and its region.
void showFrameWords(HWND view, int zoom) {
    ViewState& state = stateOf(view);
    const bool sameZoom = state.zoom == std::max(zoom, 1);
    state.zoom = std::max(zoom, 1);
    if (!sameZoom || !IsWindowVisible(view)) {
        InvalidateRect(view, nullptr, FALSE);
        return;
    }
    HDC dc = GetDC(view);
    paint(view, dc);
    ReleaseDC(view, dc);
    ++state.painted;
}

long framesPainted(HWND view) {
    return stateOf(view).painted;
}

void showText(HWND control, const std::wstring& text) {
    const int length = GetWindowTextLengthW(control);
    if (static_cast<std::size_t>(length) == text.size()) {
        std::wstring shown(text.size() + 1, L'\0');
        GetWindowTextW(control, shown.data(), length + 1);
        shown.resize(text.size());
        if (shown == text)
            return;
    }
    SetWindowTextW(control, text.c_str());
}
