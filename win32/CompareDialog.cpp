#include "CompareDialog.h"

#include "BaseWindow.h"
#include "Icon.h"
#include "Text.h"
#include "WindowClass.h"
#include "WindowPlacement.h"
#include "menu_table.h"

#include <algorithm>
#include <commctrl.h>
#include <cstdint>
#include <cwchar>
#include <limits>

namespace {

// The number typed in an edit control, none where it is not one.
std::optional<std::int64_t> typedNumber(HWND edit) {
    wchar_t text[32] = {};
    GetWindowTextW(edit, text, 32);
    wchar_t* end = nullptr;
    const long long value = std::wcstoll(text, &end, 10);
    if (end == text || *end != L'\0')
        return std::nullopt;
    return value;
}

// The options as a window of its own, modal to the form: the screenshot's name, the two
// choices, the first counter and how many, Compare and Cancel at the bottom.
class OptionsWindow : public BaseWindow<OptionsWindow> {
public:
    OptionsWindow(HWND owner, const CompareChoice& offered) : owner_(owner), offered_(offered) {
        registerWindowClass(CompareOptionsClass, windowProc);
        Handle = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, CompareOptionsClass,
                                 wide(windowTitleOf(MenuCommand::Compare)).c_str(),
                                 WS_POPUP | WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT, CW_USEDEFAULT,
                                 440, 250, owner, nullptr, nullptr, this);
        setIcons(Handle, GetDpiForWindow(Handle));
        control(L"STATIC", wide(CompareScreenshotLabel), 0, 12, 12, 100, 0);
        control(L"STATIC", offered.screenshot.filename().wstring(), 0, 120, 12, 300, 0);
        control(L"BUTTON", wide(CompareEveryCounterText), CompareOption::Every, 12, 40, 400,
                WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON);
        control(L"BUTTON", wide(CompareRangeText), CompareOption::Range, 12, 66, 400,
                BS_AUTORADIOBUTTON);
        control(L"STATIC", wide(CompareFirstLabel), 0, 12, 98, 100, 0);
        control(L"EDIT", std::to_wstring(offered.range.first), CompareOption::First, 120, 95, 150,
                WS_TABSTOP | WS_GROUP | WS_BORDER);
        control(L"STATIC", wide(CompareFramesLabel), 0, 12, 128, 100, 0);
        control(L"EDIT", std::to_wstring(compareFramesShown(offered.range)), CompareOption::Frames,
                120, 125, 150, WS_TABSTOP | ES_NUMBER | WS_BORDER);
        control(L"BUTTON", wide(CompareButtonText), IDOK, 230, 170, 90,
                WS_TABSTOP | BS_DEFPUSHBUTTON);
        control(L"BUTTON", L"Cancel", IDCANCEL, 330, 170, 90, WS_TABSTOP | BS_PUSHBUTTON);
        CheckRadioButton(Handle, CompareOption::Every, CompareOption::Range,
                         offered.range.frames == 0 ? CompareOption::Every : CompareOption::Range);
        showRangeShown();
    }
    OptionsWindow(const OptionsWindow&) = delete;
    OptionsWindow& operator=(const OptionsWindow&) = delete;
    ~OptionsWindow() { DestroyWindow(Handle); }

    std::optional<CompareChoice> run() {
        EnableWindow(owner_, FALSE);
        placeOnOwner(Handle, owner_);
        ShowWindow(Handle, SW_SHOWNORMAL);
        SetFocus(GetDlgItem(Handle, IDOK));
        MSG message;
        while (!done_ && GetMessageW(&message, nullptr, 0, 0) > 0)
            if (!IsDialogMessageW(Handle, &message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        EnableWindow(owner_, TRUE);
        SetActiveWindow(owner_);
        return accepted_ ? std::optional<CompareChoice>(chosen()) : std::nullopt;
    }

private:
    void control(const wchar_t* kind, const std::wstring& text, int id, int left, int top,
                 int width, DWORD style) {
        CreateWindowExW(0, kind, text.c_str(), WS_CHILD | WS_VISIBLE | style, left, top, width, 22,
                        Handle, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr,
                        nullptr);
    }
    bool everyCounter() const { return IsDlgButtonChecked(Handle, CompareOption::Every) != 0; }
    // How many is asked only for a range.
    void showRangeShown() {
        EnableWindow(GetDlgItem(Handle, CompareOption::Frames), !everyCounter());
    }
    // The choice as it stands, a number not typed as the one offered.
    CompareChoice chosen() const {
        const std::int64_t first = std::clamp<std::int64_t>(
            typedNumber(GetDlgItem(Handle, CompareOption::First)).value_or(offered_.range.first),
            std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
        const std::int64_t frames = typedNumber(GetDlgItem(Handle, CompareOption::Frames))
                                        .value_or(compareFramesShown(offered_.range));
        return {offered_.screenshot,
                compareRange(everyCounter(), static_cast<std::int32_t>(first), frames)};
    }
    friend class BaseWindow<OptionsWindow>;
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                accepted_ = LOWORD(wParam) == IDOK;
                done_ = true;
            } else if (LOWORD(wParam) == CompareOption::Every ||
                       LOWORD(wParam) == CompareOption::Range) {
                showRangeShown();
            }
            return 0;
        case WM_CLOSE:
            done_ = true;
            return 0;
        default:
            break;
        }
        return DefWindowProcW(Handle, message, wParam, lParam);
    }

    HWND owner_;
    CompareChoice offered_;
    bool done_ = false, accepted_ = false;
};

// "Comparing with "shot.png": 42 %", a progress bar in thousandths and Cancel, modal to the
// form from the start, as a dialog is.
class ProgressWindow : public BaseWindow<ProgressWindow> {
public:
    ProgressWindow(HWND owner, const std::wstring& title) : owner_(owner) {
        registerWindowClass(CompareProgressClass, windowProc);
        Handle = CreateWindowExW(WS_EX_DLGMODALFRAME, CompareProgressClass, title.c_str(),
                                 WS_POPUP | WS_CAPTION, CW_USEDEFAULT, CW_USEDEFAULT, 360, 130,
                                 owner, nullptr, nullptr, this);
        text_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 12, 10, 330, 18, Handle,
                                nullptr, nullptr, nullptr);
        bar_ = CreateWindowExW(0, PROGRESS_CLASSW, nullptr, WS_CHILD | WS_VISIBLE, 12, 32, 330, 18,
                               Handle, nullptr, nullptr, nullptr);
        SendMessageW(bar_, PBM_SETRANGE32, 0, 1000);
        CreateWindowExW(
            0, L"BUTTON", L"Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 262, 60, 80, 24, Handle,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(CompareOption::Cancel)), nullptr, nullptr);
        setIcons(Handle, GetDpiForWindow(Handle));
        placeOnOwner(Handle, owner);
        EnableWindow(owner_, FALSE);
    }
    ~ProgressWindow() {
        EnableWindow(owner_, TRUE);
        DestroyWindow(Handle);
    }
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    // Shown once the work has taken half a second, as Qt's progress dialog is: a quick search
    // shows none.
    void show(const std::wstring& text, int permille) {
        if (!IsWindowVisible(Handle) && GetTickCount64() - made_ >= 500)
            ShowWindow(Handle, SW_SHOWNORMAL);
        if (text != shown_) {
            SetWindowTextW(text_, text.c_str());
            shown_ = text;
        }
        SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(permille), 0);
    }
    bool cancelled() const { return cancelled_; }

private:
    friend class BaseWindow<ProgressWindow>;
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) {
        if ((message == WM_COMMAND && LOWORD(wParam) == CompareOption::Cancel) ||
            message == WM_CLOSE) {
            cancelled_ = true;
            return 0;
        }
        return DefWindowProcW(Handle, message, wParam, lParam);
    }

    HWND owner_;
    HWND text_ = nullptr, bar_ = nullptr;
    std::wstring shown_;
    ULONGLONG made_ = GetTickCount64();
    bool cancelled_ = false;
};

} // namespace

std::optional<CompareChoice> askCompareOptions(HWND owner, const CompareChoice& offered) {
    OptionsWindow options(owner, offered);
    return options.run();
}

void awaitingWork(HWND owner, const std::wstring& title, BackgroundWork& work) {
    ProgressWindow progress(owner, title);
    bool quitting = false;
    int quitCode = 0;
    while (!work.ended()) {
        progress.show(wide(work.progressText()), work.permille());
        // Wakes for a message, or every 20 ms to look at the work.
        MsgWaitForMultipleObjectsEx(0, nullptr, 20, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) { // the program ends: the search with it
                quitting = true;
                quitCode = static_cast<int>(message.wParam);
                work.cancel();
                continue;
            }
            if (IsDialogMessageW(progress.Handle, &message))
                continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (progress.cancelled())
            work.cancel();
    }
    if (quitting)
        PostQuitMessage(quitCode); // for the message loop that waits for it
}
