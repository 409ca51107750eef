/*
 * Asks how a screenshot is to be compared and keeps the user informed while the comparison runs in
 * the background. Both windows live on the stack of the function that opens them: the constructor
 * makes the window and its controls, and the destructor destroys it. The options window runs a
 * modal loop and then reads the choice out of its controls. The progress window has no loop of its
 * own: awaitingWork() pumps the messages, passes the work's state to it and carries its Cancel
 * back to the work, returning only once the work has ended.
 */
#include "CompareDialog.h"

#include "BaseWindow.h"
#include "DpiLayout.h"
#include "Icon.h"
#include "ModalWindow.h"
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

// The windows' client areas and the progress window's controls, in pixels at 96 DPI.
constexpr int OptionsWidth = 432, OptionsHeight = 206;
constexpr int ProgressWidth = 354, ProgressHeight = 96;
// Text and bar end at 12 + 330 = 342 and Cancel at 262 + 80 = 342, which leaves the same 12 pixels
// on the right of the 354 as on the left; a change to one width needs the others changed with it.
constexpr Rect ProgressText{12, 10, 330, 18}, ProgressBar{12, 34, 330, 18},
    ProgressCancel{262, 62, 80, 24};

// The number typed in an edit control, none where it is not one.
std::optional<std::int64_t> typedNumber(HWND edit) {
    wchar_t text[32] = {};
    GetWindowTextW(edit, text, 32);
    wchar_t* end = nullptr;
    const long long value = std::wcstoll(text, &end, 10);
    // The whole text must be a number: an empty field stops at its start and "12a" stops at the
    // "a", so both give none. A number too large for 64 bits comes back as the nearest limit, not
    // as none.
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
        // Messages reach handle() already during this call, which works because the members are
        // initialised before the constructor's body runs. The window is made without WS_VISIBLE,
        // so it is filled and laid out unseen.
        Handle = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, CompareOptionsClass,
                                 wide(windowTitleOf(MenuCommand::Compare)).c_str(),
                                 WS_POPUP | WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT, CW_USEDEFAULT,
                                 440, 250, owner, nullptr, nullptr, this);
        setIcons(Handle, GetDpiForWindow(Handle));
        control(L"STATIC", wide(CompareScreenshotLabel), 0, 12, 12, 100, 0);
        control(L"STATIC", offered.screenshot.filename().wstring(), 0, 120, 12, 300, 0);
        // WS_GROUP here and on the first counter's field bounds the radio group, so that the arrow
        // keys and the automatic unchecking stay between the two choices.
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
        layout_.layOut(Handle, dpiOf(Handle));
        // A range of 0 frames stands for every counter. Checking a button this way sends no click,
        // so the number field has to be brought in line by the call after it.
        CheckRadioButton(Handle, CompareOption::Every, CompareOption::Range,
                         offered.range.frames == 0 ? CompareOption::Every : CompareOption::Range);
        showRangeShown();
    }
    // The window keeps this object's address as its user data, and a copy would destroy the same
    // window a second time.
    OptionsWindow(const OptionsWindow&) = delete;
    OptionsWindow& operator=(const OptionsWindow&) = delete;
    ~OptionsWindow() { DestroyWindow(Handle); }

    // The choice is read after the modal loop has ended, from controls that must still exist then;
    // the window therefore goes only in the destructor.
    std::optional<CompareChoice> run() {
        return runModal(Handle, owner_, GetDlgItem(Handle, IDOK), end_)
                   ? std::optional<CompareChoice>(chosen())
                   : std::nullopt;
    }

private:
    // Made with no size and placed by the layout from the 96 DPI rectangle, each 22 high. Labels
    // take id 0, as they are never looked up.
    void control(const wchar_t* kind, const std::wstring& text, int id, int left, int top,
                 int width, DWORD style) {
        layout_.add(CreateWindowExW(0, kind, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0,
                                    0, Handle, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                    nullptr, nullptr),
                    {left, top, width, 22});
    }
    bool everyCounter() const { return IsDlgButtonChecked(Handle, CompareOption::Every) != 0; }
    // How many is asked only for a range.
    void showRangeShown() {
        EnableWindow(GetDlgItem(Handle, CompareOption::Frames), !everyCounter());
    }
    // The choice as it stands, a number not typed as the one offered.
    CompareChoice chosen() const {
        // Clamped while still 64 bits wide, so that the cast below cannot wrap: 3000000000 typed
        // becomes 2147483647.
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
        if (takeEndingMessage(end_, layout_, Handle, message, wParam, lParam))
            return 0;
        if (message != WM_COMMAND)
            return DefWindowProcW(Handle, message, wParam, lParam);
        if (LOWORD(wParam) == CompareOption::Every || LOWORD(wParam) == CompareOption::Range)
            showRangeShown();
        return 0;
    }

    HWND owner_;
    DpiLayout layout_{OptionsWidth, OptionsHeight};
    CompareChoice offered_;
    // Passed both to the message handler and to the modal loop, which is how an ending message
    // reaches run().
    ModalEnd end_;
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
        text_ = layout_.add(CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                                            Handle, nullptr, nullptr, nullptr),
                            ProgressText);
        bar_ = layout_.add(CreateWindowExW(0, PROGRESS_CLASSW, nullptr, WS_CHILD | WS_VISIBLE, 0, 0,
                                           0, 0, Handle, nullptr, nullptr, nullptr),
                           ProgressBar);
        SendMessageW(bar_, PBM_SETRANGE32, 0, 1000);
        layout_.add(
            CreateWindowExW(0, L"BUTTON", L"Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 0, 0,
                            Handle,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(CompareOption::Cancel)),
                            nullptr, nullptr),
            ProgressCancel);
        layout_.layOut(Handle, dpiOf(Handle));
        setIcons(Handle, GetDpiForWindow(Handle));
        placeOnOwner(Handle, owner);
        // Disabled although this window is still hidden, so that the form takes no input during
        // the first half second either.
        EnableWindow(owner_, FALSE);
    }
    ~ProgressWindow() {
        // The owner is enabled before the window goes: were it still disabled, Windows would
        // activate some other window instead.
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
        // Called at least every 20 ms or so, mostly with the same text; setting it only on a
        // change spares the label needless repainting.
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
            // Only noted here, and the close message is not passed on, since Windows' default
            // would destroy the window while the work still runs.
            cancelled_ = true;
            return 0;
        }
        if (message == WM_DPICHANGED) {
            layout_.dpiChanged(Handle, wParam, lParam);
            return 0;
        }
        return DefWindowProcW(Handle, message, wParam, lParam);
    }

    HWND owner_;
    DpiLayout layout_{ProgressWidth, ProgressHeight};
    HWND text_ = nullptr, bar_ = nullptr;
    std::wstring shown_;
    // Counted from construction, not from the first show().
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
    // Cancelling does not leave the loop; the work has to end by itself first. Since cancelled()
    // stays true, cancel() is called again on each turn until then and must bear that.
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
