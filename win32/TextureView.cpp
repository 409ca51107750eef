/*
 * Shows a texture's texels as a grid of coloured squares, with two text fields below and a tip
 * that follows the pointer. The constructor builds the windows and registers the grid as the tip's
 * tool; showSamples then stores the samples and refreshes every part. Painting and pointing both
 * read samples_ and read_, and use cell_ to turn texels into pixels and back. Closing only hides
 * the window, so its contents last until the destructor.
 */
#include "TextureView.h"

#include "Icon.h"
#include "Text.h"
#include "WindowClass.h"
#include "WindowPlacement.h"
#include "menu_table.h"
#include "texture_view.h"

#include <algorithm>
#include <commctrl.h>
#include <iterator>

namespace {

const wchar_t* const ViewClass = L"invmapTexture";
const wchar_t* const GridClass = L"invmapTexels";
constexpr COLORREF MarkColour = RGB(255, 0, 255);

// The mixed block's thin frame, its inset scaled with the square as the window's DPI makes it.
void frameMixedBlock(HDC dc, const RECT& cell, int size) {
    // The inset is designed for a 40-pixel square: at a size of 80 it doubles.
    const int inset = MixedBlockMarkInset * size / 40;
    // The constant holds red in its high byte while a COLORREF holds it in the low one, so the
    // channels are taken apart and put together again.
    const COLORREF colour = RGB(MixedBlockMarkRgb >> 16 & 0xFF, MixedBlockMarkRgb >> 8 & 0xFF,
                                MixedBlockMarkRgb & 0xFF);
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, cell.left + inset, cell.top + inset, cell.right - inset, cell.bottom - inset);
    // A pen still selected into a device context cannot be deleted, so the old one goes back
    // first.
    SelectObject(dc, old);
    DeleteObject(pen);
}

std::wstring textOf(HWND control) {
    // The length leaves out the terminator that GetWindowTextW writes: 5 characters need a buffer
    // of 6, cut back to 5 below.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    GetWindowTextW(control, text.data(), static_cast<int>(text.size()));
    text.resize(text.size() - 1);
    return text;
}

} // namespace

TextureView::TextureView(HWND owner) {
    registerWindowClass(ViewClass, windowProc);
    registerWindowClass(GridClass, gridProc);
    const UINT dpi = GetDpiForWindow(owner);
    // Whole factors only: 144 DPI gives 1, 192 gives 2 and so a cell of 80 pixels. A DPI of 0
    // counts as 96.
    const int scale = std::max(1, static_cast<int>(dpi ? dpi : 96) / 96);
    cell_ = 40 * scale;
    const int side = cell_ * TextureSize;
    Handle = CreateWindowExW(0, ViewClass, wide(windowTitleOf(MenuCommand::Texture)).c_str(),
                             WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, side + 60 * scale,
                             side + 320 * scale, owner, nullptr, nullptr, this);
    setIcons(Handle, dpi ? dpi : 96);
    placeOnOwner(Handle, owner);
    // The last argument hands this object to gridProc, which stores it in WM_NCCREATE.
    grid_ = CreateWindowExW(0, GridClass, nullptr, WS_CHILD | WS_VISIBLE, 20 * scale, 10 * scale,
                            side, side, Handle, nullptr, nullptr, this);
    check_ =
        CreateWindowExW(0, L"STATIC", nullptr, WS_CHILD | WS_VISIBLE, 20 * scale, side + 20 * scale,
                        side, 130 * scale, Handle, nullptr, nullptr, nullptr);
    points_ =
        CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", nullptr,
                        WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY, 20 * scale,
                        side + 155 * scale, side, 110 * scale, Handle, nullptr, nullptr, nullptr);
    // The grid's one tool, its text the texel's under the pointer, shown while there is one.
    tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                           WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, Handle, nullptr, nullptr, nullptr);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // TTF_IDISHWND says that uId is a window, and TTF_SUBCLASS lets the tip follow the grid's
    // mouse messages by itself. The tool is known by hwnd and uId together, so setTip and tipText
    // must fill in the same pair.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = Handle;
    tool.uId = reinterpret_cast<UINT_PTR>(grid_);
    tool.lpszText = const_cast<wchar_t*>(L"");
    SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    // Setting a maximum width also lets the tip break its text into several lines.
    SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, 600 * scale);
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    font_ = CreateFontIndirectW(&metrics.lfMessageFont);
    for (HWND text : {check_, points_})
        SendMessageW(text, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
}

// The windows go before the font, since the two text fields use it until they are destroyed.
// DestroyWindow takes the children and the owned tip along.
TextureView::~TextureView() {
    if (Handle)
        DestroyWindow(Handle);
    if (font_)
        DeleteObject(font_);
}

void TextureView::showSamples(const TextureSamples& samples, bool read,
                              const std::vector<std::string>& notes) {
    samples_ = samples;
    read_ = read;
    // Forgets the texel as well as its tip; otherwise pointAt would take the next move over the
    // same texel for no change and the new sample's text would not appear.
    pointed_ = -1;
    setTip(L"");
    InvalidateRect(grid_, nullptr, FALSE);
    SetWindowTextW(check_, wide(textureCheckText(read, notes)).c_str());
    std::string points;
    // The break goes before each line but the first, so the list has no empty last line. An edit
    // control needs both characters of it.
    for (const std::string& line : markedPointLines(samples, read))
        points += (points.empty() ? "" : "\r\n") + line;
    SetWindowTextW(points_, wide(points).c_str());
}

std::wstring TextureView::checkText() const {
    return textOf(check_);
}

std::wstring TextureView::pointsText() const {
    return textOf(points_);
}

std::wstring TextureView::tipText() const {
    wchar_t text[512] = {};
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = Handle;
    tool.uId = reinterpret_cast<UINT_PTR>(grid_);
    tool.lpszText = text;
    // The count passed is the buffer's size in characters, so a longer tip comes back cut.
    SendMessageW(tip_, TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&tool));
    return text;
}

void TextureView::setTip(const std::wstring& text) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = Handle;
    tool.uId = reinterpret_cast<UINT_PTR>(grid_);
    tool.lpszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(tip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

// The texel in the row and column of the square pointed at.
void TextureView::pointAt(int x, int y) {
    const int column = x / cell_, row = y / cell_;
    // x and y are tested themselves because division rounds toward zero: -5 / 40 is column 0. With
    // a cell of 40, the point (90, 50) is column 2, row 1, texel 1 * 8 + 2 = 10.
    const int texel = read_ && x >= 0 && y >= 0 && column < TextureSize && row < TextureSize
                          ? row * TextureSize + column
                          : -1;
    // Moves within one texel stop here, so the tip is not updated for each of them.
    if (texel == pointed_)
        return;
    pointed_ = texel;
    setTip(texel < 0 ? L"" : wide(samplePointText(samples_.points[texel])));
}

// Each texel a square in its colour, its code in black or white, whichever stands out.
void TextureView::paintGrid(HDC dc) const {
    RECT all;
    GetClientRect(grid_, &all);
    FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
    if (!read_)
        return;
    SetBkMode(dc, TRANSPARENT);
    SelectObject(dc, font_);
    for (int t = 0; t < TextureSize * TextureSize; ++t) {
        const SamplePoint& point = samples_.points[t];
        // The reverse of pointAt: with a cell of 40, texel 10 starts at left 80, top 40.
        RECT cell{t % TextureSize * cell_, t / TextureSize * cell_, 0, 0};
        cell.right = cell.left + cell_;
        cell.bottom = cell.top + cell_;
        const COLORREF colour =
            RGB(redOf(point.colour), greenOf(point.colour), blueOf(point.colour));
        HBRUSH fill = CreateSolidBrush(colour);
        FillRect(dc, &cell, fill);
        DeleteObject(fill);
        // The weights add up to 32, so white stays 255. Pure green gives 255 * 16 / 32 = 127 and
        // gets white text; yellow gives 215 and gets black.
        const int grey =
            (redOf(point.colour) * 11 + greenOf(point.colour) * 16 + blueOf(point.colour) * 5) / 32;
        SetTextColor(dc, grey > 127 ? RGB(0, 0, 0) : RGB(255, 255, 255));
        const std::wstring code = std::to_wstring(point.code);
        DrawTextW(dc, code.c_str(), -1, &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (isMarked(point)) {
            HPEN pen = CreatePen(PS_SOLID, 3, MarkColour);
            HGDIOBJ old = SelectObject(dc, pen);
            SelectObject(dc, GetStockObject(NULL_BRUSH));
            // A pen 3 wide reaches one pixel to either side of its line, so the inset of 2 keeps
            // the frame within its own cell.
            Rectangle(dc, cell.left + 2, cell.top + 2, cell.right - 2, cell.bottom - 2);
            SelectObject(dc, old);
            DeleteObject(pen);
        }
        // Drawn last and separately, since a texel can carry both marks.
        if (isBlockMarked(point))
            frameMixedBlock(dc, cell, cell_);
    }
}

LRESULT TextureView::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    // A negative GetKeyState means that the key is down.
    if (message == WM_KEYDOWN &&
        (wParam == VK_ESCAPE || (wParam == 'W' && GetKeyState(VK_CONTROL) < 0))) {
        ShowWindow(Handle, SW_HIDE);
        return 0;
    }
    if (message == WM_CLOSE) {
        ShowWindow(Handle, SW_HIDE); // kept for the next View > Texture
        return 0;
    }
    return DefWindowProcW(Handle, message, wParam, lParam);
}

LRESULT CALLBACK TextureView::gridProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE)
        SetWindowLongPtrW(
            window, GWLP_USERDATA,
            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    // Null until WM_NCCREATE has stored it, hence the tests of view below.
    auto* view = reinterpret_cast<TextureView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (view && message == WM_MOUSEMOVE) {
        // The coordinates are signed 16-bit values: without the cast, -1 would arrive as 65535.
        view->pointAt(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return 0;
    }
    if (view && message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        view->paintGrid(dc);
        EndPaint(window, &ps);
        return 0;
    }
    if (view && message == WM_PRINTCLIENT) {
        view->paintGrid(reinterpret_cast<HDC>(wParam));
        return 0;
    }
    // paintGrid fills the whole client area itself, so erasing first would only flicker.
    if (message == WM_ERASEBKGND)
        return 1;
    return DefWindowProcW(window, message, wParam, lParam);
}
