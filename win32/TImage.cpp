/*
 * Keeps a picture in each area window's user data and draws it enlarged by whole pixels. The
 * window procedure makes the ImageState in WM_NCCREATE and deletes it in WM_NCDESTROY; paint,
 * setPicture and pictureOf reach it through stateOf in between. setPicture stores and invalidates,
 * and WM_PAINT draws later. registerTImage must run before an area is created.
 */
#include "TImage.h"

#include "WindowClass.h"

#include <algorithm>
#include <memory>

const wchar_t* const TImageClass = L"TImage";

namespace {

struct ImageState {
    Picture32 picture;
    int zoom = 1;
};

ImageState& stateOf(HWND area) {
    // Valid only between WM_NCCREATE and WM_NCDESTROY: outside them the pointer is null and is
    // still dereferenced.
    return *reinterpret_cast<ImageState*>(GetWindowLongPtrW(area, GWLP_USERDATA));
}

void paint(HWND area, HDC dc) {
    RECT client;
    GetClientRect(area, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    const ImageState& state = stateOf(area);
    if (state.picture.empty())
        return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = state.picture.width;
    info.bmiHeader.biHeight = -state.picture.height; // top row first
    info.bmiHeader.biPlanes = 1;
    // At 32 bits a pixel the rows need no padding, so the vector is handed over as it is.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // Nearest neighbour by whole pixels: the frame stays exact at every zoom.
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, 0, 0, state.picture.width * state.zoom, state.picture.height * state.zoom, 0,
                  0, state.picture.width, state.picture.height, state.picture.pixels.data(), &info,
                  DIB_RGB_COLORS, SRCCOPY);
}

LRESULT CALLBACK imageProc(HWND area, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCCREATE:
        SetWindowLongPtrW(area, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new ImageState));
        // On to DefWindowProcW, whose nonzero answer lets the creation continue.
        break;
    case WM_NCDESTROY:
        delete &stateOf(area);
        SetWindowLongPtrW(area, GWLP_USERDATA, 0);
        break;
    case WM_NCHITTEST:
        return HTTRANSPARENT; // the mouse is the window's beneath: a click on the player pauses
    case WM_ERASEBKGND:
        return 1; // painted whole in WM_PAINT, without a flicker between
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(area, &ps);
        paint(area, dc);
        EndPaint(area, &ps);
        return 0;
    }
    // The sender brings its own device context, so there is no BeginPaint here.
    case WM_PRINTCLIENT:
        paint(area, reinterpret_cast<HDC>(wParam));
        return 0;
    default:
        break;
    }
    return DefWindowProcW(area, message, wParam, lParam);
}

} // namespace

void registerTImage() {
    registerWindowClass(TImageClass, imageProc);
}

Picture32 framePicture(const Frame& frame) {
    Picture32 picture{FrameWidth, FrameHeight, {}};
    picture.pixels.resize(static_cast<std::size_t>(FrameWidth) * FrameHeight);
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x) {
            const Rgb p = frame.at(x, y);
            // Red 255, green 128, blue 0 become 0x00FF8000, the order a 32-bit BI_RGB bitmap
            // expects.
            picture.pixels[static_cast<std::size_t>(y) * FrameWidth + x] =
                static_cast<std::uint32_t>(p.r) << 16 | static_cast<std::uint32_t>(p.g) << 8 | p.b;
        }
    return picture;
}

// The crop uses the area's size at this moment: an area still 0 x 0 keeps nothing, and one that
// grows needs its picture set again. zoom divides, so it must be at least 1.
void setPicture(HWND area, Picture32 picture, int zoom) {
    ImageState& state = stateOf(area);
    // Only what the area can show is kept: a large credits image costs the area's pixels.
    RECT client;
    GetClientRect(area, &client);
    // Rounded up, so a partly visible last column stays: 100 device pixels at zoom 3 keep (100 +
    // 2) / 3 = 34 columns.
    const int width = std::min<int>(picture.width, (client.right + zoom - 1) / zoom);
    const int height = std::min<int>(picture.height, (client.bottom + zoom - 1) / zoom);
    if (width < picture.width || height < picture.height) {
        Picture32 shown{width, height, std::vector<std::uint32_t>(std::size_t(width) * height)};
        for (int y = 0; y < height; ++y)
            std::copy_n(picture.pixels.begin() + std::ptrdiff_t(y) * picture.width, width,
                        shown.pixels.begin() + std::ptrdiff_t(y) * width);
        picture = std::move(shown);
    }
    state.picture = std::move(picture);
    state.zoom = zoom;
    InvalidateRect(area, nullptr, FALSE);
}

const Picture32& pictureOf(HWND area) {
    return stateOf(area).picture;
}
