/*
 * Answers the messages that end an options window and runs its modal loop: takeEndingMessage
 * records the outcome in the ModalEnd that runModal checks before each message, so both must be
 * given the same object.
 */
#include "ModalWindow.h"

#include "WindowPlacement.h"

bool takeEndingMessage(ModalEnd& end, DpiLayout& layout, HWND window, UINT message, WPARAM wParam,
                       LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL)
            return false;
        end.accepted = LOWORD(wParam) == IDOK;
        end.done = true;
        return true;
    case WM_CLOSE:
        // `accepted` is left at its initial false, so closing counts as cancelling.
        end.done = true;
        return true;
    case WM_DPICHANGED:
        layout.dpiChanged(window, wParam, lParam);
        return true;
    default:
        return false;
    }
}

bool runModal(HWND window, HWND owner, HWND focus, const ModalEnd& end,
              const std::function<bool(const MSG&)>& takeFirst) {
    EnableWindow(owner, FALSE);
    placeOnOwner(window, owner);
    ShowWindow(window, SW_SHOWNORMAL);
    SetFocus(focus);
    MSG message;
    while (!end.done && GetMessageW(&message, nullptr, 0, 0) > 0)
        if (!(takeFirst && takeFirst(message)) && !IsDialogMessageW(window, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    // The window is neither hidden nor destroyed here; the owner must be enabled before that
    // happens, or Windows activates another window.
    EnableWindow(owner, TRUE);
    SetActiveWindow(owner);
    return end.accepted;
}
