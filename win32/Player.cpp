#include "Player.h"

#include "Text.h"
#include "WindowClass.h"
#include "texture.h"

#include <algorithm>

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
    default:
        return std::nullopt;
    }
}

} // namespace

Player::Player(const FrameTables& tables, const Palette& palette, std::int32_t first, HWND owner,
               Clock clock)
    : tables_(tables), palette_(palette), clock_(clock ? std::move(clock) : steadyNow) {
    registerWindowClass(PlayerClass, windowProc);
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    Handle = CreateWindowExW(0, PlayerClass, L"invmap \u2013 Play",
                             WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                             640, 400, owner, nullptr, instance, this);
    const UINT dpi = GetDpiForWindow(Handle);
    scale_ = std::max(1, static_cast<int>(dpi ? dpi : 96) / 96);
    area_ = CreateWindowExW(0, TImageClass, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, Handle,
                            nullptr, instance, nullptr);
    line_ = CreateWindowExW(0, L"STATIC", nullptr, WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP, 0, 0,
                            0, 0, Handle, nullptr, instance, nullptr);
    keys_ = CreateWindowExW(0, L"STATIC", wide(playerKeysLegend()).c_str(), WS_CHILD | WS_VISIBLE,
                            0, 0, 0, 0, Handle, nullptr, instance, nullptr);
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    font_ = CreateFontIndirectW(&metrics.lfMessageFont);
    for (HWND text : {line_, keys_})
        SendMessageW(text, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    MONITORINFO monitor{sizeof monitor, {}, {}, 0};
    GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcWork;
    state_.zoom =
        openingZoom((work.right - work.left) / scale_, (work.bottom - work.top) / scale_, scale_);
    // As large as that zoom needs, with the lines under the picture.
    RECT frame{0, 0, FrameWidth * state_.zoom + 2 * Margin * scale_,
               FrameHeight * state_.zoom + (3 * LineHeight + 2 * Margin) * scale_};
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
    SetWindowPos(Handle, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    playFrom(first);
}

Player::~Player() {
    if (Handle)
        DestroyWindow(Handle);
    if (font_)
        DeleteObject(font_);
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
    const Palette texture =
        state_.targetColours ? targetColours(palette_, CodeZeroColour) : palette_;
    setPicture(area_, framePicture(renderFrame(tables_, texture, state_.shown)), state_.zoom);
    SetWindowTextW(line_, frameLine().c_str());
}

void Player::scheduleNextFrame() {
    const std::chrono::nanoseconds now = clock_();
    const std::optional<std::chrono::nanoseconds> next = nextFrameTime(state_, now);
    if (!next || !isSeen()) {
        KillTimer(Handle, FrameTimer);
        return;
    }
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - now);
    SetTimer(Handle, FrameTimer, static_cast<UINT>(std::max<long long>(wait.count(), 1)), nullptr);
}

// The picture centred in what the lines under it leave, the zoom following that area until the
// user zooms.
void Player::layOut() {
    RECT client;
    GetClientRect(Handle, &client);
    const int lines = (2 * LineHeight + Margin) * scale_;
    const int width = client.right - 2 * Margin * scale_;
    const int height = std::max(0, static_cast<int>(client.bottom) - lines - 2 * Margin * scale_);
    followArea(state_, width, height);
    const int pictureWidth = FrameWidth * state_.zoom, pictureHeight = FrameHeight * state_.zoom;
    MoveWindow(area_, std::max(0, (static_cast<int>(client.right) - pictureWidth) / 2),
               Margin * scale_ + std::max(0, (height - pictureHeight) / 2), pictureWidth,
               pictureHeight, TRUE);
    const int top = static_cast<int>(client.bottom) - lines;
    MoveWindow(line_, Margin * scale_, top, width, LineHeight * scale_, TRUE);
    MoveWindow(keys_, Margin * scale_, top + LineHeight * scale_, width,
               (LineHeight + Margin) * scale_, TRUE);
}

LRESULT CALLBACK Player::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* player =
            static_cast<Player*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(player));
        player->Handle = window;
    }
    auto* player = reinterpret_cast<Player*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!player)
        return DefWindowProcW(window, message, wParam, lParam);
    try {
        return player->handle(message, wParam, lParam);
    } catch (...) {
        return 0; // no exception crosses the message loop; the next tick draws again
    }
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
        if (const std::optional<PlayerKey> key = playerKeyOf(wParam)) {
            press(*key);
            return 0;
        }
        break;
    case WM_LBUTTONDOWN:
        press(PlayerKey::Space); // a click pauses and resumes
        return 0;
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
        Handle = nullptr;
        return 0;
    default:
        break;
    }
    return DefWindowProcW(Handle, message, wParam, lParam);
}
