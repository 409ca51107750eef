#include "PlayerLine.h"

#include "WindowClass.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

const wchar_t* const PlayerLineClass = L"invmapPlayerLine";

namespace {

// One character as the font draws it on the dialog's colour, `advance` device pixels wide, the
// line's height.
struct Glyph {
    int advance = 0;
    std::vector<std::uint32_t> pixels; // advance x height, top row first, alpha left clear
};

// The glyphs drawn with the line's font at its height: the counter's and the inspector's
// characters in a table looked up at once, any other in a map.
struct Glyphs {
    std::array<Glyph, 128> ascii;
    std::array<bool, 128> drawn{};
    std::map<wchar_t, Glyph> others;
    void clear() {
        drawn.fill(false);
        others.clear();
    }
};

struct LineState {
    std::wstring text;
    HFONT font = nullptr;
    int width = 0, height = 0;
    Glyphs glyphs;
    std::vector<std::uint32_t> picture; // width x height, top row first
};

LineState& stateOf(HWND line) {
    return *reinterpret_cast<LineState*>(GetWindowLongPtrW(line, GWLP_USERDATA));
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

std::uint32_t wordOf(COLORREF colour) {
    return 0xFF000000u | static_cast<std::uint32_t>(GetRValue(colour)) << 16 |
           static_cast<std::uint32_t>(GetGValue(colour)) << 8 | GetBValue(colour);
}

// `c` drawn once with the line's font into a DIB of its width and the line's height.
Glyph drawGlyph(const LineState& state, wchar_t c) {
    Glyph glyph;
    HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ oldFont =
        SelectObject(dc, state.font ? state.font : GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    GetTextExtentPoint32W(dc, &c, 1, &size);
    glyph.advance = static_cast<int>(size.cx);
    if (glyph.advance > 0 && state.height > 0) {
        const BITMAPINFO info = topDownDib(glyph.advance, state.height);
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (bitmap) {
            const HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
            SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
            SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
            const RECT cell{0, 0, glyph.advance, state.height};
            ExtTextOutW(dc, 0, 0, ETO_OPAQUE | ETO_CLIPPED, &cell, &c, 1, nullptr);
            GdiFlush();
            const auto* first = static_cast<const std::uint32_t*>(bits);
            glyph.pixels.assign(first,
                                first + static_cast<std::size_t>(glyph.advance) * state.height);
            SelectObject(dc, oldBitmap);
            DeleteObject(bitmap);
        }
    }
    SelectObject(dc, oldFont);
    DeleteDC(dc);
    return glyph;
}

const Glyph& glyphOf(LineState& state, wchar_t c) {
    Glyphs& glyphs = state.glyphs;
    if (static_cast<std::size_t>(c) < glyphs.ascii.size()) {
        const auto i = static_cast<std::size_t>(c);
        if (!glyphs.drawn[i]) {
            glyphs.ascii[i] = drawGlyph(state, c);
            glyphs.drawn[i] = true;
        }
        return glyphs.ascii[i];
    }
    const auto found = glyphs.others.find(c);
    if (found != glyphs.others.end())
        return found->second;
    return glyphs.others.emplace(c, drawGlyph(state, c)).first->second;
}

int widthOf(LineState& state, std::wstring_view text) {
    int width = 0;
    for (const wchar_t c : text)
        width += glyphOf(state, c).advance;
    return width;
}

// Columns [from, to) of `glyph`, which starts at column `x`, into the picture, opaque. A loop
// of its own, not a library copy: a glyph's row is a few words, and a call of the C library's
// copy for each costs more than the words (mingw's goes through msvcrt).
void drawGlyphColumns(LineState& state, const Glyph& glyph, int x, int from, int to) {
    const std::size_t n = static_cast<std::size_t>(to - from);
    for (int y = 0; y < state.height; ++y) {
        const std::uint32_t* source = glyph.pixels.data() +
                                      static_cast<std::size_t>(y) * glyph.advance +
                                      static_cast<std::size_t>(from - x);
        std::uint32_t* target =
            state.picture.data() + static_cast<std::size_t>(y) * state.width + from;
        for (std::size_t i = 0; i < n; ++i)
            target[i] = source[i] | 0xFF000000u;
    }
}

// Columns [left, right) of the line's picture drawn again from its text's glyphs, the dialog's
// colour after its end.
void drawColumns(LineState& state, int left, int right) {
    right = std::min(right, state.width);
    int x = 0;
    for (const wchar_t c : state.text) {
        if (x >= right)
            break;
        const Glyph& glyph = glyphOf(state, c);
        const int from = std::max(x, left), to = std::min(x + glyph.advance, right);
        if (from < to)
            drawGlyphColumns(state, glyph, x, from, to);
        x += glyph.advance;
    }
    const int end = std::max(x, left);
    if (end >= right)
        return;
    const std::uint32_t face = wordOf(GetSysColor(COLOR_BTNFACE));
    for (int y = 0; y < state.height; ++y)
        std::fill(state.picture.begin() + static_cast<std::ptrdiff_t>(y) * state.width + end,
                  state.picture.begin() + static_cast<std::ptrdiff_t>(y) * state.width + right,
                  face);
}

// The whole picture again, for a new size, font or colours, painted as any window is.
void redraw(HWND line) {
    LineState& state = stateOf(line);
    state.picture.resize(static_cast<std::size_t>(state.width) * state.height);
    drawColumns(state, 0, state.width);
    InvalidateRect(line, nullptr, FALSE);
}

// `picture`'s columns [left, right) onto the line's device.
void copyOnto(HDC dc, const LineState& state, int left, int right) {
    const BITMAPINFO info = topDownDib(state.width, state.height);
    SetDIBitsToDevice(dc, left, 0, static_cast<DWORD>(right - left),
                      static_cast<DWORD>(state.height), left, 0, 0, static_cast<UINT>(state.height),
                      state.picture.data(), &info, DIB_RGB_COLORS);
}

// The columns that differ between the line drawn from `before` and from `after`: from the first
// character that differs to the end of the last, or to the end of the longer line where the
// characters after them move.
std::pair<int, int> changedColumns(LineState& state, std::wstring_view before,
                                   std::wstring_view after) {
    const std::size_t first = static_cast<std::size_t>(
        std::mismatch(before.begin(), before.end(), after.begin(), after.end()).first -
        before.begin());
    std::size_t same = 0; // characters alike at the ends, after the first that differs
    while (first + same < before.size() && first + same < after.size() &&
           before[before.size() - 1 - same] == after[after.size() - 1 - same])
        ++same;
    const int left = widthOf(state, before.substr(0, first));
    const int beforeEnd = left + widthOf(state, before.substr(first, before.size() - same - first));
    const int afterEnd = left + widthOf(state, after.substr(first, after.size() - same - first));
    const int right =
        beforeEnd == afterEnd
            ? afterEnd
            : std::max(beforeEnd + widthOf(state, before.substr(before.size() - same)),
                       afterEnd + widthOf(state, after.substr(after.size() - same)));
    return {std::min(left, state.width), std::min(right, state.width)};
}

// The characters that changed are drawn and copied onto the screen at once: a paint of their
// own would cost a second round of painting at every frame.
void setText(HWND line, std::wstring text) {
    LineState& state = stateOf(line);
    if (text == state.text)
        return; // the inspector's line, while the pointer rests off the frame
    const auto [left, right] = changedColumns(state, state.text, text);
    state.text = std::move(text);
    if (left >= right)
        return;
    drawColumns(state, left, right);
    if (!IsWindowVisible(line))
        return;
    HDC dc = GetDC(line);
    copyOnto(dc, state, left, right);
    ReleaseDC(line, dc);
}

void paint(HWND line, HDC dc) {
    const LineState& state = stateOf(line);
    if (state.picture.empty())
        return;
    RECT clip;
    if (GetClipBox(dc, &clip) == NULLREGION)
        return;
    const int left = std::clamp<int>(clip.left, 0, state.width);
    copyOnto(dc, state, left, std::clamp<int>(clip.right, left, state.width));
}

LRESULT CALLBACK lineProc(HWND line, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCCREATE: {
        auto* state = new LineState;
        if (const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam); create->lpszName)
            state->text = create->lpszName;
        SetWindowLongPtrW(line, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
        return TRUE;
    }
    case WM_NCDESTROY:
        delete &stateOf(line);
        SetWindowLongPtrW(line, GWLP_USERDATA, 0);
        break;
    case WM_NCHITTEST:
        return HTTRANSPARENT; // the mouse is the player's
    case WM_SETTEXT: {
        const auto* text = reinterpret_cast<const wchar_t*>(lParam);
        setText(line, text ? text : L"");
        return TRUE;
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(stateOf(line).text.size());
    case WM_GETTEXT: {
        const std::wstring& text = stateOf(line).text;
        if (wParam == 0)
            return 0;
        const std::size_t n = std::min<std::size_t>(text.size(), wParam - 1);
        auto* out = reinterpret_cast<wchar_t*>(lParam);
        std::copy_n(text.begin(), n, out);
        out[n] = L'\0';
        return static_cast<LRESULT>(n);
    }
    case WM_SETFONT:
        stateOf(line).font = reinterpret_cast<HFONT>(wParam);
        stateOf(line).glyphs.clear();
        redraw(line);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(stateOf(line).font);
    case WM_SIZE: {
        LineState& state = stateOf(line);
        state.width = LOWORD(lParam);
        if (state.height != HIWORD(lParam))
            state.glyphs.clear();
        state.height = HIWORD(lParam);
        redraw(line);
        return 0;
    }
    case WM_SYSCOLORCHANGE:
        stateOf(line).glyphs.clear();
        redraw(line);
        return 0;
    case WM_ERASEBKGND:
        return 1; // painted whole in WM_PAINT
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(line, &ps);
        paint(line, dc);
        EndPaint(line, &ps);
        return 0;
    }
    case WM_PRINTCLIENT:
        paint(line, reinterpret_cast<HDC>(wParam));
        return 0;
    default:
        break;
    }
    return DefWindowProcW(line, message, wParam, lParam);
}

} // namespace

void registerPlayerLine() {
    // A DC of its own, kept: it is drawn on at every frame.
    registerWindowClass(PlayerLineClass, lineProc, CS_OWNDC);
}
