#include "Player.h"

#include "DpiLayout.h"
#include "FrameView.h"
#include "Icon.h"
#include "PlayerLine.h"
#include "Text.h"
#include "WindowClass.h"
#include "WindowPlacement.h"
#include "menu_table.h"
#include "player_frame.h"
#include "player_words.h"
#include "texture.h"

#include <algorithm>
#include <commctrl.h>

namespace {

const wchar_t* const PlayerClass = L"invmapPlayer";
constexpr int LineHeight = 20, Margin = 8; // designed pixels

std::chrono::nanoseconds steadyNow() {
    return std::chrono::steady_clock::now().time_since_epoch();
}

std::optional<PlayerKey> playerKeyOf(WPARAM key) {
    switch (key) {
    case VK_SPACE:
        return PlayerKey::Space;
    case VK_LEFT:
        return PlayerKey::Left;
    case VK_RIGHT:
        return PlayerKey::Right;
    case VK_HOME:
        return PlayerKey::Home;
    case VK_ADD:
    case VK_OEM_PLUS:
        return PlayerKey::Plus;
    case VK_SUBTRACT:
    case VK_OEM_MINUS:
        return PlayerKey::Minus;
    case 'T':
        return PlayerKey::T;
    case VK_PRIOR:
        return PlayerKey::PageUp;
    case VK_NEXT:
        return PlayerKey::PageDown;
    case VK_OEM_4:
        return PlayerKey::Slower;
    case VK_OEM_6:
        return PlayerKey::Faster;
    case 'V':
        return PlayerKey::V;
    default:
        return std::nullopt;
    }
}

// How high `text`'s words take in its font, wrapped at `width`.
int wrappedHeight(HWND text, int width) {
    const std::wstring words = [text] {
        std::wstring all(static_cast<std::size_t>(GetWindowTextLengthW(text)) + 1, L'\0');
        all.resize(static_cast<std::size_t>(
            GetWindowTextW(text, all.data(), static_cast<int>(all.size()))));
        return all;
    }();
    RECT needed{0, 0, std::max(1, width), 0};
    HDC dc = GetDC(text);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(text, WM_GETFONT, 0, 0)));
    DrawTextW(dc, words.c_str(), static_cast<int>(words.size()), &needed,
              DT_CALCRECT | DT_WORDBREAK);
    SelectObject(dc, old);
    ReleaseDC(text, dc);
    return needed.bottom;
}

} // namespace

Player::Player(const FrameTables& tables, const Palette& palette, std::int32_t first, HWND owner,
               Clock clock)
    : tables_(tables), palette_(palette), clock_(clock ? std::move(clock) : steadyNow) {
    registerWindowClass(PlayerClass, windowProc);
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    Handle = CreateWindowExW(0, PlayerClass, wide(windowTitleOf(MenuCommand::Play)).c_str(),
                             WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                             640, 400, owner, nullptr, instance, this);
    registerFrameView();
    area_ = CreateWindowExW(0, FrameViewClass, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, Handle,
                            nullptr, instance, nullptr);
    registerPlayerLine();
    line_ = CreateWindowExW(0, PlayerLineClass, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0,
                            0, 0, 0, Handle, nullptr, instance, nullptr);
    // The inspector's line changes at every frame while the pointer rests on the frame.
    inspector_ =
        CreateWindowExW(0, PlayerLineClass, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0,
                        0, 0, Handle, nullptr, instance, nullptr);
    keys_ = CreateWindowExW(0, L"STATIC", wide(playerKeysLegend()).c_str(),
                            WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 0, 0, Handle, nullptr,
                            instance, nullptr);
    label_ = CreateWindowExW(0, L"STATIC", wide(GoToCounterCaption).c_str(),
                             WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 0, 0, Handle, nullptr,
                             instance, nullptr);
    field_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", nullptr,
                             WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | ES_AUTOHSCROLL,
                             0, 0, 0, 0, Handle, nullptr, instance, nullptr);
    SendMessageW(field_, EM_LIMITTEXT, 16, 0);
    SetWindowSubclass(field_, fieldProc, 1, reinterpret_cast<DWORD_PTR>(this));
    takeDpi(dpiOf(Handle));
    MONITORINFO monitor{sizeof monitor, {}, {}, 0};
    GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcWork;
    state_.zoom =
        openingZoom((work.right - work.left) / scale_, (work.bottom - work.top) / scale_, scale_);
    // As large as that zoom needs, with the lines under the picture.
    RECT frame{0, 0, FrameWidth * state_.zoom + 2 * scaledTo(Margin, dpi_),
               FrameHeight * state_.zoom + scaledTo(5 * LineHeight + 2 * Margin, dpi_)};
    AdjustWindowRectExForDpi(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0, static_cast<UINT>(dpi_));
    SetWindowPos(Handle, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    placeOnOwner(Handle, owner);
    playFrom(first);
}

Player::~Player() {
    if (Handle)
        DestroyWindow(Handle);
    if (font_)
        DeleteObject(font_);
}

// The text at the true factor of `dpi`, in the message font at that DPI; the picture at its
// whole factor, so that each frame pixel stays a square of whole device pixels.
void Player::takeDpi(int dpi) {
    dpi_ = dpi;
    scale_ = std::max(1, dpi / 96);
    setIcons(Handle, static_cast<UINT>(dpi));
    HFONT font = messageFont(dpi);
    for (HWND text : {line_, inspector_, keys_, label_, field_})
        SendMessageW(text, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (font_)
        DeleteObject(font_);
    font_ = font;
}

void Player::playFrom(std::int32_t first) {
    ::playFrom(state_, first, clock_());
    refresh();
}

void Player::refresh() {
    advanceTo(state_, clock_());
    draw();
    scheduleNextFrame();
}

bool Player::isSeen() const {
    return Handle && IsWindowVisible(Handle) && !IsIconic(Handle);
}

// A key's meaning is the window logic's; what it changes is drawn, and the timer follows it.
void Player::press(PlayerKey key) {
    const int zoom = state_.zoom;
    pressKey(state_, key, clock_());
    if (key == PlayerKey::V)
        stepComparisonView(compared_);
    if (state_.zoom != zoom)
        layOut();
    draw();
    scheduleNextFrame();
}

std::wstring Player::frameLine() const {
    return wide(playerLine(state_));
}

void Player::draw() {
    if (!isSeen())
        return; // drawn again when it is seen
    const Palette texture = drawnTexture(palette_, state_.targetColours);
    const FrameWords words = frameWordsOf(area_);
    if (compared_ && state_.shown == compared_->match.counter)
        drawCompared(words);
    else
        renderFrameWords(tables_, texture, state_.shown, words);
    // The line first: where a zoom larger than the window lays the frame over it, the frame shows.
    SetWindowTextW(line_, frameLine().c_str()); // repaints the characters that changed
    showFrameWords(area_, state_.zoom);
    explainPixel();
}

// The comparison's view of the frame compared, opaque.
void Player::drawCompared(FrameWords words) const {
    const Frame frame = comparedFrame(tables_, palette_, *compared_);
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x) {
            const Rgb& p = frame.at(x, y);
            words[static_cast<std::size_t>(y) * FrameWidth + static_cast<std::size_t>(x)] =
                0xFF000000u | std::uint32_t{p.r} << 16 | std::uint32_t{p.g} << 8 | p.b;
        }
}

void Player::goToCounter(const std::wstring& text) {
    const std::optional<std::int32_t> counter = counterFromText(utf8(text));
    if (!counter) {
        MessageBeep(MB_ICONWARNING);
        SetWindowTextW(inspector_, wide(CounterRefusal).c_str());
        SendMessageW(field_, EM_SETSEL, 0, -1);
        return;
    }
    ::goTo(state_, *counter, clock_());
    draw();
    scheduleNextFrame();
    SetFocus(Handle); // the player's keys again
}

void Player::showComparison(const FrameMatch& match, const std::wstring& told) {
    compared_ = PlayerComparison{match, utf8(told)};
    ::pauseAt(state_, match.counter, clock_());
    draw();
    scheduleNextFrame();
}

void Player::point(std::optional<POINT> pixel) {
    pointed_ = pixel;
    explainPixel();
}

void Player::pin(std::optional<POINT> pixel) {
    const bool same = pixel && pinned_ && pixel->x == pinned_->x && pixel->y == pinned_->y;
    pinned_ = same ? std::nullopt : pixel; // a second right click lets go
    explainPixel();
}

std::wstring Player::pixelExplanation() const {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(inspector_)) + 1, L'\0');
    GetWindowTextW(inspector_, text.data(), static_cast<int>(text.size()));
    text.resize(text.size() - 1);
    return text;
}

// The pixel pointed at, or else the one pinned, in the frame shown: its two cells, their bytes,
// its texel, colour and code.
void Player::explainPixel() {
    const std::optional<POINT> pixel = pointed_ ? pointed_ : pinned_;
    if (!pixel) {
        showText(inspector_, compared_ && state_.shown == compared_->match.counter
                                 ? wide(comparisonLine(*compared_))
                                 : wide(PointingHint));
        return;
    }
    const auto framePixel = [](std::optional<POINT> point) {
        return point ? std::optional(FramePixel{point->x, point->y}) : std::nullopt;
    };
    showText(inspector_, wide(inspectorLine(tables_, palette_, state_.shown, framePixel(pointed_),
                                            framePixel(pinned_), compared_)));
}

std::optional<POINT> Player::pixelAt(int x, int y) const {
    RECT area;
    GetWindowRect(area_, &area);
    MapWindowPoints(nullptr, Handle, reinterpret_cast<POINT*>(&area), 2);
    if (x < area.left || y < area.top || x >= area.right || y >= area.bottom)
        return std::nullopt;
    return POINT{std::min((x - area.left) / state_.zoom, static_cast<LONG>(FrameWidth - 1)),
                 std::min((y - area.top) / state_.zoom, static_cast<LONG>(FrameHeight - 1))};
}

// The whole monitor without a frame, or back to the place it had.
void Player::toggleFullScreen() {
    const LONG style = GetWindowLongW(Handle, GWL_STYLE);
    if (!fullScreen_) {
        MONITORINFO monitor{sizeof monitor, {}, {}, 0};
        GetMonitorInfoW(MonitorFromWindow(Handle, MONITOR_DEFAULTTONEAREST), &monitor);
        placement_.length = sizeof placement_;
        GetWindowPlacement(Handle, &placement_);
        SetWindowLongW(Handle, GWL_STYLE, style & ~WS_OVERLAPPEDWINDOW);
        const RECT& r = monitor.rcMonitor;
        SetWindowPos(Handle, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_FRAMECHANGED);
    } else {
        SetWindowLongW(Handle, GWL_STYLE, style | WS_OVERLAPPEDWINDOW);
        SetWindowPlacement(Handle, &placement_);
        SetWindowPos(Handle, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    }
    fullScreen_ = !fullScreen_;
}

// Enter in the counter field goes there; Escape gives the keys back to the player.
LRESULT CALLBACK Player::fieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                   DWORD_PTR data) {
    auto* player = reinterpret_cast<Player*>(data);
    if (message == WM_CHAR && (wParam == L'\r' || wParam == 27))
        return 0; // no beep: the key is taken on its way down
    if (message == WM_KEYDOWN && wParam == VK_RETURN) {
        std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(field)) + 1, L'\0');
        GetWindowTextW(field, text.data(), static_cast<int>(text.size()));
        text.resize(text.size() - 1);
        player->goToCounter(text);
        return 0;
    }
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
        SetFocus(player->Handle);
        return 0;
    }
    return DefSubclassProc(field, message, wParam, lParam);
}

void Player::scheduleNextFrame() {
    const std::optional<std::chrono::milliseconds> wait = frameTimerWait(state_, clock_());
    if (!wait || !isSeen()) {
        KillTimer(Handle, FrameTimer);
        return;
    }
    SetTimer(Handle, FrameTimer, static_cast<UINT>(wait->count()), nullptr);
}

// The picture centred in what the lines under it leave, the zoom following that area until the
// user zooms.
void Player::layOut() {
    RECT client;
    GetClientRect(Handle, &client);
    const int margin = scaledTo(Margin, dpi_), line = scaledTo(LineHeight, dpi_);
    const int width = client.right - 2 * margin;
    // The keys' legend wraps in the font at the window's DPI: as many lines as it takes.
    const int legend = std::max(line, wrappedHeight(keys_, width)) + margin;
    const int lines = 3 * line + legend;
    const int height = std::max(0, static_cast<int>(client.bottom) - lines - 2 * margin);
    followArea(state_, width, height);
    const int pictureWidth = FrameWidth * state_.zoom, pictureHeight = FrameHeight * state_.zoom;
    MoveWindow(area_, std::max(0, (static_cast<int>(client.right) - pictureWidth) / 2),
               margin + std::max(0, (height - pictureHeight) / 2), pictureWidth, pictureHeight,
               TRUE);
    const int top = static_cast<int>(client.bottom) - lines;
    const int left = margin;
    MoveWindow(line_, left, top, width, line, TRUE);
    MoveWindow(inspector_, left, top + line, width, line, TRUE);
    MoveWindow(label_, left, top + 2 * line + scaledTo(3, dpi_), scaledTo(150, dpi_), line, TRUE);
    MoveWindow(field_, left + scaledTo(150, dpi_), top + 2 * line, scaledTo(140, dpi_), line, TRUE);
    MoveWindow(keys_, left, top + 3 * line, width, legend, TRUE);
    // A control moved keeps the pixels at its old place, which the frame moved before it (full
    // screen) may have covered: all painted again, the lines beneath the frame where they meet.
    RedrawWindow(Handle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

LRESULT Player::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TIMER:
        if (wParam == FrameTimer)
            refresh();
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE || (wParam == 'W' && GetKeyState(VK_CONTROL) < 0)) {
            ShowWindow(Handle, SW_HIDE);
            return 0;
        }
        if (wParam == 'G' && GetKeyState(VK_CONTROL) < 0) {
            SetFocus(field_);
            SendMessageW(field_, EM_SETSEL, 0, -1);
            return 0;
        }
        if (wParam == VK_F11) {
            toggleFullScreen();
            return 0;
        }
        if (const std::optional<PlayerKey> key = playerKeyOf(wParam)) {
            press(*key);
            return 0;
        }
        break;
    case WM_LBUTTONDOWN:
        SetFocus(Handle);
        press(PlayerKey::Space); // a click pauses and resumes
        return 0;
    case WM_RBUTTONDOWN:
        pin(pixelAt(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))));
        return 0;
    case WM_MOUSEMOVE: {
        TRACKMOUSEEVENT leave{sizeof leave, TME_LEAVE, Handle, 0};
        TrackMouseEvent(&leave);
        point(pixelAt(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))));
        return 0;
    }
    case WM_MOUSELEAVE:
        point(std::nullopt);
        return 0;
    case WM_DPICHANGED: { // moved to a monitor of another DPI: laid out again there
        takeDpi(HIWORD(wParam));
        const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(Handle, nullptr, suggested.left, suggested.top,
                     suggested.right - suggested.left, suggested.bottom - suggested.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        layOut();
        refresh();
        return 0;
    }
    case WM_SIZE:
        if (area_) {
            layOut();
            refresh(); // minimized: the timer stops; restored: the frame of now
        }
        return 0;
    case WM_SHOWWINDOW:
        if (wParam)
            PostMessageW(Handle, WM_TIMER, FrameTimer, 0);
        else
            KillTimer(Handle, FrameTimer);
        break;
    case WM_CLOSE:
        ShowWindow(Handle, SW_HIDE); // kept for the next View > Play
        return 0;
    case WM_DESTROY:
        KillTimer(Handle, FrameTimer);
        RemoveWindowSubclass(field_, fieldProc, 1);
        Handle = nullptr;
        return 0;
    default:
        break;
    }
    return DefWindowProcW(Handle, message, wParam, lParam);
}
