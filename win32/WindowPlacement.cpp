#include "WindowPlacement.h"

#include "layout.h"

namespace {

Rect rectOf(const RECT& r) {
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// The owner's outer rectangle as it stands, or as it will be restored where it is minimised
// (Windows keeps a minimised window far off the screen).
RECT ownersPlace(HWND owner) {
    RECT place{};
    WINDOWPLACEMENT kept{};
    kept.length = sizeof kept;
    if (IsIconic(owner) && GetWindowPlacement(owner, &kept))
        return kept.rcNormalPosition;
    GetWindowRect(owner, &place);
    return place;
}

} // namespace

void placeOnOwner(HWND window, HWND owner) {
    RECT over = owner ? ownersPlace(owner) : RECT{}; // none: the primary monitor's corner
    MONITORINFO monitor{sizeof monitor, {}, {}, 0};
    GetMonitorInfoW(MonitorFromRect(&over, MONITOR_DEFAULTTONEAREST), &monitor);
    if (!owner)
        over = monitor.rcWork;
    RECT size{};
    GetWindowRect(window, &size);
    const Point at = centredPosition(rectOf(over), size.right - size.left, size.bottom - size.top,
                                     rectOf(monitor.rcWork));
    SetWindowPos(window, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void showWhereItWas(HWND window, HWND owner) {
    RECT place{};
    GetWindowRect(window, &place);
    if (!MonitorFromRect(&place, MONITOR_DEFAULTTONULL))
        placeOnOwner(window, owner);
    ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
}
