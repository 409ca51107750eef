#include "PreviewExport.h"

#include "Text.h"
#include "WindowClass.h"

#include <commctrl.h>
#include <commdlg.h>

namespace {

constexpr int CancelId = 1;
const wchar_t* const ProgressClass = L"invmapProgress";

// A small window: "Writing NAME…", a progress bar and Cancel. It runs on the window's thread,
// its messages taken between frames.
class ProgressWindow {
public:
    ProgressWindow(HWND owner, const std::wstring& name, int frames) : owner_(owner) {
        registerWindowClass(ProgressClass, proc);
        window_ = CreateWindowExW(WS_EX_DLGMODALFRAME, ProgressClass, L"Export preview",
                                  WS_POPUP | WS_CAPTION | WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                  320, 130, owner, nullptr, nullptr, this);
        CreateWindowExW(0, L"STATIC", (L"Writing " + name + L"\u2026").c_str(),
                        WS_CHILD | WS_VISIBLE, 12, 10, 290, 18, window_, nullptr, nullptr, nullptr);
        bar_ = CreateWindowExW(0, PROGRESS_CLASSW, nullptr, WS_CHILD | WS_VISIBLE, 12, 32, 290, 18,
                               window_, nullptr, nullptr, nullptr);
        SendMessageW(bar_, PBM_SETRANGE32, 0, frames);
        cancel_ = CreateWindowExW(
            0, L"BUTTON", L"Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 222, 60, 80, 24, window_,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(CancelId)), nullptr, nullptr);
        EnableWindow(owner_, FALSE); // modal to the window, as a dialog is
    }
    ~ProgressWindow() {
        EnableWindow(owner_, TRUE);
        DestroyWindow(window_);
    }
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    // The frames written so far shown; the messages waiting taken; whether Cancel was pressed.
    bool show(int written) {
        SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(written), 0);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (IsDialogMessageW(window_, &message))
                continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        return cancelled_;
    }
    HWND cancelButton() const { return cancel_; }

private:
    static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE)
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(
                                  reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
        auto* self = reinterpret_cast<ProgressWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self &&
            ((message == WM_COMMAND && LOWORD(wParam) == CancelId) || message == WM_CLOSE)) {
            self->cancelled_ = true;
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    HWND owner_;
    HWND window_ = nullptr, bar_ = nullptr, cancel_ = nullptr;
    bool cancelled_ = false;
};

std::wstring askForName(HWND owner, const std::filesystem::path& suggested, bool& pngChosen) {
    std::wstring name = suggested.filename().wstring();
    name.resize(32768, L'\0');
    const std::wstring folder = suggested.parent_path().wstring();
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = L"GIF animations (*.gif)\0*.gif\0PNG images (*.png)\0*.png\0";
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    dialog.lpstrInitialDir = folder.c_str();
    dialog.lpstrTitle = L"Export preview";
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_EXPLORER;
    if (!GetSaveFileNameW(&dialog))
        return {};
    pngChosen = dialog.nFilterIndex == 2;
    name.resize(wcslen(name.c_str()));
    return name;
}

} // namespace

std::string exportPreview(HWND owner, const TableState& tables, const ExportChoice& choice,
                          const NameChooser& chosen) {
    bool pngChosen = false;
    const std::wstring name =
        chosen ? chosen(choice.request.file) : askForName(owner, choice.request.file, pngChosen);
    if (name.empty())
        return {};
    ExportChoice named = choice;
    named.request.file = withPreviewEnding(std::filesystem::path(name), pngChosen);
    return writeExportShowingProgress(owner, tables, named);
}

std::string writeExportShowingProgress(HWND owner, const TableState& tables,
                                       const ExportChoice& choice, int cancelAt) {
    if (previewKindOf(choice.request.file) != PreviewKind::Gif)
        return writeExport(tables, choice);
    ProgressWindow progress(owner, choice.request.file.filename().wstring(),
                            previewFramesOf(choice.request).count);
    return writeExport(tables, choice, [&progress, cancelAt](int written) {
        if (written == cancelAt)
            SendMessageW(progress.cancelButton(), BM_CLICK, 0, 0);
        if (progress.show(written))
            throw ExportCancelled{};
    });
}
