#include "PreviewExport.h"

#include "BaseWindow.h"
#include "DpiLayout.h"
#include "FileDialogs.h"
#include "Icon.h"
#include "ModalWindow.h"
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

// The progress window's client area and controls, in pixels at 96 DPI.
constexpr int ProgressWidth = 320, ProgressHeight = 96;
constexpr Rect ProgressText{12, 10, 296, 18}, ProgressBar{12, 34, 296, 18},
    ProgressCancel{228, 62, 80, 24};

// The options window's: a column of labels, one of fields beside them, the buttons under them.
constexpr int OptionsWidth = 440, OptionsHeight = 196;
constexpr int LabelLeft = 12, LabelWidth = 116, FieldLeft = 134, FieldWidth = 294;
constexpr int RowHeight = 22, RowStep = 28, ButtonTop = 158;
constexpr Rect ExportButton{248, ButtonTop, 86, 26}, CancelButton{342, ButtonTop, 86, 26};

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
        layout_.add(CreateWindowExW(0, L"STATIC", text.c_str(), WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                                    Handle, nullptr, nullptr, nullptr),
                    ProgressText);
        bar_ = layout_.add(CreateWindowExW(0, PROGRESS_CLASSW, nullptr, WS_CHILD | WS_VISIBLE, 0, 0,
                                           0, 0, Handle, nullptr, nullptr, nullptr),
                           ProgressBar);
        SendMessageW(bar_, PBM_SETRANGE32, 0, frames);
        cancel_ = layout_.add(
            CreateWindowExW(0, L"BUTTON", L"Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 0, 0,
                            Handle, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDCANCEL)),
                            nullptr, nullptr),
            ProgressCancel);
        layout_.layOut(Handle, dpiOf(Handle));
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
        if (message == WM_DPICHANGED) {
            layout_.dpiChanged(Handle, wParam, lParam);
            return 0;
        }
        return DefWindowProcW(Handle, message, wParam, lParam);
    }

    HWND owner_;
    DpiLayout layout_{ProgressWidth, ProgressHeight};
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
        label(L"File:", 0);
        field(L"STATIC", offered.request.file.filename().wstring().c_str(), 0, 0, 0);
        label(L"&Scale:", 1, ExportOption::Scale);
        field(L"EDIT", std::to_wstring(offered.request.scale).c_str(), ExportOption::Scale, 1,
              WS_TABSTOP | ES_NUMBER | WS_BORDER);
        label(L"&Colours:", 2, ExportOption::Colours);
        HWND colours = field(L"COMBOBOX", L"", ExportOption::Colours, 2,
                             WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 100);
        SendMessageW(colours, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"The texture's own"));
        SendMessageW(colours, CB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(L"As the target draws them (code 0 in magenta)"));
        SendMessageW(colours, CB_SETCURSEL, offered.targetColours ? 1 : 0, 0);
        const ExportFramesField frames = exportFramesField(offered);
        label(wide(frames.label).c_str(), 3, ExportOption::Frames);
        EnableWindow(field(L"EDIT", std::to_wstring(frames.value).c_str(), ExportOption::Frames, 3,
                           WS_TABSTOP | ES_NUMBER | WS_BORDER),
                     frames.editable);
        label(L"Size:", 4);
        field(L"STATIC", L"", ExportOption::Size, 4, 0);
        button(L"&Export", IDOK, ExportButton, BS_DEFPUSHBUTTON);
        button(L"Cancel", IDCANCEL, CancelButton, BS_PUSHBUTTON);
        layout_.layOut(Handle, dpiOf(Handle));
        showSize();
    }
    OptionsWindow(const OptionsWindow&) = delete;
    OptionsWindow& operator=(const OptionsWindow&) = delete;
    ~OptionsWindow() { DestroyWindow(Handle); }

    std::optional<ExportChoice> run() {
        const bool accepted =
            runModal(Handle, owner_, GetDlgItem(Handle, ExportOption::Scale), end_,
                     [this](const MSG& message) { return toField(message); });
        return accepted ? std::optional<ExportChoice>(chosen()) : std::nullopt;
    }

private:
    static int rowTop(int row) { return 12 + row * RowStep; }
    // A field's label in row `row`; its mnemonic, the letter after "&", moves to the field
    // `field`.
    void label(const wchar_t* text, int row, int field = 0) {
        if (const wchar_t* amp = wcschr(text, L'&'); amp && amp[1])
            mnemonics_.push_back({static_cast<wchar_t>(towupper(amp[1])), field});
        layout_.add(CreateWindowExW(0, L"STATIC", text, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, Handle,
                                    nullptr, nullptr, nullptr),
                    {LabelLeft, rowTop(row) + 3, LabelWidth, RowHeight - 4});
    }
    // A field in row `row`; a combo box's height holds its list, `extra` under the field.
    HWND field(const wchar_t* kind, const wchar_t* text, int id, int row, DWORD style,
               int extra = 0) {
        return layout_.add(
            CreateWindowExW(0, kind, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, Handle,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr),
            {FieldLeft, rowTop(row), FieldWidth, RowHeight + extra});
    }
    void button(const wchar_t* text, int id, const Rect& place, DWORD style) {
        layout_.add(CreateWindowExW(0, L"BUTTON", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style,
                                    0, 0, 0, 0, Handle,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr,
                                    nullptr),
                    place);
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
        if (takeEndingMessage(end_, layout_, Handle, message, wParam, lParam))
            return 0;
        if (message != WM_COMMAND)
            return DefWindowProcW(Handle, message, wParam, lParam);
        if (HIWORD(wParam) == EN_CHANGE || HIWORD(wParam) == CBN_SELCHANGE)
            showSize();
        return 0;
    }

    HWND owner_;
    DpiLayout layout_{OptionsWidth, OptionsHeight};
    const TableState& tables_;
    ExportChoice choice_;
    std::vector<std::pair<wchar_t, int>> mnemonics_; // a label's letter, its field's id
    ModalEnd end_;
    bool gif_ = false;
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
