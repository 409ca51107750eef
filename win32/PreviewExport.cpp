#include "PreviewExport.h"

#include "BaseWindow.h"
#include "FileDialogs.h"
#include "Icon.h"
#include "Text.h"
#include "WindowClass.h"
#include "WindowPlacement.h"
#include "frame.h"
#include "loop.h"
#include "menu_table.h"

#include <algorithm>
#include <commctrl.h>
#include <cwctype>
#include <utility>
#include <vector>

namespace {

// A small window: "Writing NAME…", a progress bar and Cancel. It runs on the window's thread,
// its messages taken between frames.
class ProgressWindow : public BaseWindow<ProgressWindow> {
public:
    ProgressWindow(HWND owner, const std::wstring& text, int frames) : owner_(owner) {
        registerWindowClass(ExportProgressClass, windowProc);
        Handle = CreateWindowExW(WS_EX_DLGMODALFRAME, ExportProgressClass,
                                 wide(windowTitleOf(MenuCommand::ExportPreview)).c_str(),
                                 WS_POPUP | WS_CAPTION, CW_USEDEFAULT, CW_USEDEFAULT, 320, 130,
                                 owner, nullptr, nullptr, this);
        CreateWindowExW(0, L"STATIC", text.c_str(), WS_CHILD | WS_VISIBLE, 12, 10, 290, 18, Handle,
                        nullptr, nullptr, nullptr);
        bar_ = CreateWindowExW(0, PROGRESS_CLASSW, nullptr, WS_CHILD | WS_VISIBLE, 12, 32, 290, 18,
                               Handle, nullptr, nullptr, nullptr);
        SendMessageW(bar_, PBM_SETRANGE32, 0, frames);
        cancel_ = CreateWindowExW(
            0, L"BUTTON", L"Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 222, 60, 80, 24, Handle,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDCANCEL)), nullptr, nullptr);
        setIcons(Handle, GetDpiForWindow(Handle));
        placeOnOwner(Handle, owner);
        ShowWindow(Handle, SW_SHOWNORMAL);
        EnableWindow(owner_, FALSE); // modal to the window, as a dialog is
    }
    ~ProgressWindow() {
        EnableWindow(owner_, TRUE);
        SetActiveWindow(owner_); // before this one goes, so the window's focus comes back
        DestroyWindow(Handle);
    }
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    // The frames written so far shown; the messages waiting taken; whether Cancel was pressed.
    bool show(int written) {
        SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(written), 0);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (IsDialogMessageW(Handle, &message))
                continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        return cancelled_;
    }

private:
    friend class BaseWindow<ProgressWindow>;
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) {
        // Escape and Cancel cancel; Return, which the dialog keys send as IDOK, does not.
        if ((message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) || message == WM_CLOSE) {
            cancelled_ = true;
            return 0;
        }
        return DefWindowProcW(Handle, message, wParam, lParam);
    }

    HWND owner_;
    HWND bar_ = nullptr, cancel_ = nullptr;
    bool cancelled_ = false;
};

// The options as a window of its own, modal to the form, laid out in rows of a label and a
// field, the size under them, Export and Cancel at the bottom.
class OptionsWindow : public BaseWindow<OptionsWindow> {
public:
    OptionsWindow(HWND owner, const TableState& tables, const ExportChoice& offered)
        : owner_(owner), tables_(tables), choice_(offered) {
        registerWindowClass(ExportOptionsClass, windowProc);
        gif_ = previewKindOf(offered.request.file) == PreviewKind::Gif;
        Handle = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, ExportOptionsClass,
                                 wide(windowTitleOf(MenuCommand::ExportPreview)).c_str(),
                                 WS_POPUP | WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT, CW_USEDEFAULT,
                                 420, 230, owner, nullptr, nullptr, this);
        setIcons(Handle, GetDpiForWindow(Handle));
        label(L"File:", 12);
        field(L"STATIC", offered.request.file.filename().wstring().c_str(), 0, 12, 0);
        label(L"&Scale:", 40, ExportOption::Scale);
        field(L"EDIT", std::to_wstring(offered.request.scale).c_str(), ExportOption::Scale, 40,
              WS_TABSTOP | ES_NUMBER | WS_BORDER);
        label(L"&Colours:", 68, ExportOption::Colours);
        HWND colours = field(L"COMBOBOX", L"", ExportOption::Colours, 68,
                             WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 100);
        SendMessageW(colours, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"The texture's own"));
        SendMessageW(colours, CB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(L"As the target draws them (code 0 in magenta)"));
        SendMessageW(colours, CB_SETCURSEL, offered.targetColours ? 1 : 0, 0);
        label(gif_ ? L"&Frames:" : L"Frame:", 96, ExportOption::Frames);
        HWND frames =
            field(L"EDIT", std::to_wstring(previewFramesOf(offered.request).count).c_str(),
                  ExportOption::Frames, 96, WS_TABSTOP | ES_NUMBER | WS_BORDER);
        EnableWindow(frames, gif_);
        label(L"Size:", 124);
        field(L"STATIC", L"", ExportOption::Size, 124, 0);
        button(L"&Export", IDOK, 220, BS_DEFPUSHBUTTON);
        button(L"Cancel", IDCANCEL, 310, BS_PUSHBUTTON);
        showSize();
    }
    OptionsWindow(const OptionsWindow&) = delete;
    OptionsWindow& operator=(const OptionsWindow&) = delete;
    ~OptionsWindow() { DestroyWindow(Handle); }

    std::optional<ExportChoice> run() {
        EnableWindow(owner_, FALSE);
        placeOnOwner(Handle, owner_);
        ShowWindow(Handle, SW_SHOWNORMAL);
        SetFocus(GetDlgItem(Handle, ExportOption::Scale));
        MSG message;
        while (!done_ && GetMessageW(&message, nullptr, 0, 0) > 0)
            if (!toField(message) && !IsDialogMessageW(Handle, &message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        EnableWindow(owner_, TRUE);
        SetActiveWindow(owner_);
        return accepted_ ? std::optional<ExportChoice>(chosen()) : std::nullopt;
    }

private:
    // A field's label; its mnemonic, the letter after "&", moves to the field `field`.
    void label(const wchar_t* text, int top, int field = 0) {
        if (const wchar_t* amp = wcschr(text, L'&'); amp && amp[1])
            mnemonics_.push_back({static_cast<wchar_t>(towupper(amp[1])), field});
        CreateWindowExW(0, L"STATIC", text, WS_CHILD | WS_VISIBLE, 12, top + 3, 70, 20, Handle,
                        nullptr, nullptr, nullptr);
    }
    HWND field(const wchar_t* kind, const wchar_t* text, int id, int top, DWORD style,
               int extra = 0) {
        return CreateWindowExW(0, kind, text, WS_CHILD | WS_VISIBLE | style, 90, top, 310,
                               22 + extra, Handle,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }
    void button(const wchar_t* text, int id, int left, DWORD style) {
        CreateWindowExW(0, L"BUTTON", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, left, 156,
                        90, 26, Handle, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr,
                        nullptr);
    }
    // Alt and a label's letter: the focus to its field, as a dialog's mnemonics move it. (Wine's
    // dialog keys do not find them in a window of this kind.)
    bool toField(const MSG& message) {
        if (message.message != WM_SYSCHAR || !IsChild(Handle, message.hwnd))
            return false;
        const auto letter = static_cast<wchar_t>(towupper(static_cast<wint_t>(message.wParam)));
        for (const auto& [key, id] : mnemonics_) {
            HWND field = GetDlgItem(Handle, id);
            if (key != letter || !IsWindowEnabled(field))
                continue;
            SetFocus(field);
            SendMessageW(field, EM_SETSEL, 0, -1);
            return true;
        }
        return false;
    }
    int number(int id, int low, int high) const {
        BOOL read = FALSE;
        const int value = static_cast<int>(GetDlgItemInt(Handle, id, &read, FALSE));
        return read ? std::clamp(value, low, high) : low;
    }
    // The options as they stand, each within its range.
    ExportChoice chosen() const {
        return shapedChoice(
            choice_, number(ExportOption::Scale, 1, MaxPreviewScale),
            SendMessageW(GetDlgItem(Handle, ExportOption::Colours), CB_GETCURSEL, 0, 0) == 1,
            number(ExportOption::Frames, 1, 100000));
    }
    void showSize() {
        SetDlgItemTextW(Handle, ExportOption::Size,
                        wide(exportSizeLine(tables_, chosen())).c_str());
    }
    friend class BaseWindow<OptionsWindow>;
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                accepted_ = LOWORD(wParam) == IDOK;
                done_ = true;
            } else if (HIWORD(wParam) == EN_CHANGE || HIWORD(wParam) == CBN_SELCHANGE) {
                showSize();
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
    const TableState& tables_;
    ExportChoice choice_;
    std::vector<std::pair<wchar_t, int>> mnemonics_; // a label's letter, its field's id
    bool gif_ = false, done_ = false, accepted_ = false;
};

} // namespace

std::optional<ExportChoice> askExportOptions(HWND owner, const TableState& tables,
                                             const ExportChoice& offered) {
    OptionsWindow options(owner, tables, offered);
    return options.run();
}

std::string showingProgress(HWND owner, const std::wstring& text, int steps,
                            const WindowView::Work& work) {
    ProgressWindow progress(owner, text, steps);
    return work([&progress](int done) {
        if (progress.show(done))
            throw ExportCancelled{};
    });
}
