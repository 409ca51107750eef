#pragma once
// The one window procedure of invmap.exe's windows, the BaseWindow<T> pattern: the object that
// makes a window passes itself as its creation parameter, is kept in the window's GWLP_USERDATA
// from WM_NCCREATE on, and gets each message in its handle(); Windows' default before that.
// No exception crosses the message loop: what handle() throws ends that message alone (the main
// window reports it first).

#include <windows.h>

template <typename Derived> class BaseWindow {
public:
    HWND Handle = nullptr; // from WM_NCCREATE on

protected:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            auto* made =
                static_cast<Derived*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(made));
            made->Handle = window;
        }
        auto* self = reinterpret_cast<Derived*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (!self)
            return DefWindowProcW(window, message, wParam, lParam);
        try {
            return self->handle(message, wParam, lParam);
        } catch (...) {
            return 0;
        }
    }
};
