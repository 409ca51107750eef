/*
 * Reads windows back as text and pixels, and plays the user's hand on them. The pixel readers
 * share one path: a drawing callback fills an off-screen bitmap, whose words are copied out and
 * masked, so that painted output compares directly with packed frame colours. Input goes through
 * the message queue or a thread timer, so it takes effect only once a message loop runs.
 */
#include "form_fixture.h"

#include <gtest/gtest.h>

void PrintTo(const Rect& place, std::ostream* out) {
    *out << "{x " << place.x << ", y " << place.y << ", " << place.width << " x " << place.height
         << '}';
}

namespace win32_fixture {

std::wstring textOf(HWND control) {
    // One more than the length, for the terminating null that the call writes; the resize below
    // drops it, so an empty control gives an empty string.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    GetWindowTextW(control, text.data(), static_cast<int>(text.size()));
    text.resize(text.size() - 1);
    return text;
}

std::vector<std::uint32_t> drawnPixels(int width, int height,
                                       const std::function<void(HDC)>& draw) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    // The negative height puts the top row first, so pixel (x, y) is word y * width + x; 32-bit
    // rows have no padding.
    info.bmiHeader = {sizeof info.bmiHeader, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    draw(dc);
    // GDI may batch its drawing, so it is flushed before the bits are read directly.
    GdiFlush();
    const auto* first = static_cast<const std::uint32_t*>(bits);
    std::vector<std::uint32_t> pixels(first, first + static_cast<std::size_t>(width) * height);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    // The high byte is no part of the colour and would upset comparisons.
    for (std::uint32_t& p : pixels)
        p &= 0xFFFFFF;
    return pixels;
}

std::vector<std::uint32_t> paintedPixels(HWND area, int width, int height) {
    return drawnPixels(width, height, [area](HDC dc) {
        SendMessageW(area, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    });
}

std::uint32_t packed(Rgb p) {
    return static_cast<std::uint32_t>(p.r) << 16 | static_cast<std::uint32_t>(p.g) << 8 | p.b;
}

::testing::AssertionResult paintsFrame(HWND area, const Frame& frame, int zoom) {
    const int width = FrameWidth * zoom, height = FrameHeight * zoom;
    const std::vector<std::uint32_t> painted = paintedPixels(area, width, height);
    // Integer division maps each block to one frame pixel: at zoom 2, x 6 and 7 both read frame x
    // 3.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (painted[static_cast<std::size_t>(y) * width + x] !=
                packed(frame.at(x / zoom, y / zoom)))
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " differs";
    return ::testing::AssertionSuccess();
}

std::vector<std::uint32_t> shownPixels(HWND window, const RECT& r) {
    HDC from = GetDC(window);
    std::vector<std::uint32_t> pixels =
        drawnPixels(r.right - r.left, r.bottom - r.top, [&](HDC dc) {
            BitBlt(dc, 0, 0, r.right - r.left, r.bottom - r.top, from, r.left, r.top, SRCCOPY);
        });
    ReleaseDC(window, from);
    return pixels;
}

void pressKey(UINT key, bool shift) {
    BYTE keys[256];
    GetKeyboardState(keys);
    // Posted messages leave the key state alone, so Shift is set here; it stays set until a later
    // call clears it.
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
    HWND focus = GetFocus();
    PostMessageW(focus, WM_KEYDOWN, key, 1);
    PostMessageW(focus, WM_KEYUP, key, 0xC0000001);
}

void handOnceShown(const wchar_t* kind, const wchar_t* title, std::function<void(HWND)> hand) {
    // The timer's callback can capture nothing, so the hand waits in statics: a second call before
    // the first has run replaces it.
    static std::function<void(HWND)> held;
    static const wchar_t *heldKind, *heldTitle;
    held = std::move(hand);
    heldKind = kind;
    heldTitle = title;
    SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR timer, DWORD) {
        HWND window = FindWindowW(heldKind, heldTitle);
        if (!window || !IsWindowVisible(window))
            return;
        // Stopped first, since the hand may run messages that would fire the timer again.
        KillTimer(nullptr, timer);
        held(window);
    });
}

Palette whitePalette() {
    Palette white;
    for (auto& row : white)
        row.fill(0xFFFFFF);
    return white;
}

} // namespace win32_fixture
