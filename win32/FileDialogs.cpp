/*
 * Asks the user through Windows' common dialogs and returns plain values, with an empty optional
 * or WayOn::None where nothing was chosen. The dialog structures only point at their texts, so
 * each function holds the converted strings in locals until its dialog has closed. askForFolder()
 * uses COM, which the calling thread must have initialised. askWayOn() numbers its buttons by
 * their place in the report and turns the pressed id back into that place.
 */
#include "FileDialogs.h"

#include "Text.h"
#include "menu_table.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shobjidl.h>
#include <string>

namespace {

// Far above the standard ids such as IDOK (1) and IDCANCEL (2), so that an id below it is no way
// on.
constexpr int WayOnIdBase = 300; // + the way on's index in the report

// Escape and the close box close the box as OK does. (Wine's task dialog takes neither without a
// Cancel button; Windows' takes both.)
LRESULT CALLBACK cancelAsOk(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                            DWORD_PTR) {
    if ((message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) || message == WM_CLOSE) {
        SendMessageW(box, TDM_CLICK_BUTTON, IDOK, 0);
        return 0;
    }
    return DefSubclassProc(box, message, wParam, lParam);
}

HRESULT CALLBACK onTaskDialog(HWND box, UINT notification, WPARAM, LPARAM, LONG_PTR) {
    // The first notice that comes with a complete window, which can then be subclassed.
    if (notification == TDN_CREATED)
        SetWindowSubclass(box, cancelAsOk, 1, 0);
    return S_OK;
}

// "Bitmaps (*.bmp)\0*.bmp\0PNG images (*.png)\0*.png\0", its patterns joined by ";".
std::wstring filterOf(const std::vector<FileFilter>& filters) {
    std::wstring text;
    for (const FileFilter& filter : filters) {
        std::string patterns;
        for (const std::string& pattern : filter.patterns)
            patterns += (patterns.empty() ? "" : ";") + pattern;
        // The nulls inside the string separate label from patterns; the one c_str() adds at the
        // end makes the double null that closes the list.
        text += wide(filter.name + " (" + patterns + ")") + L'\0' + wide(patterns) + L'\0';
    }
    return text;
}

} // namespace

std::optional<FileAnswer> askForFile(HWND owner, const FileQuestion& question) {
    const std::wstring filter = filterOf(question.filters), title = wide(question.title);
    std::error_code unknown;
    // With an error code, a path that does not exist gives false instead of an exception. Its last
    // part is then the name offered and its parent the folder opened: maps\a.bmp offers a.bmp in
    // maps.
    const bool folder = std::filesystem::is_directory(question.start, unknown);
    std::wstring name = folder ? std::wstring() : question.start.filename().wstring();
    // The buffer goes both ways: the dialog reads the offered name from it and writes the whole
    // chosen path into it, so it must be large and writable.
    name.resize(32768, L'\0');
    const std::wstring from = (folder ? question.start : question.start.parent_path()).wstring();
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    dialog.lpstrInitialDir = from.c_str();
    dialog.lpstrTitle = title.c_str();
    dialog.Flags = OFN_PATHMUSTEXIST | OFN_EXPLORER |
                   (question.save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    if (!(question.save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog)))
        return std::nullopt;
    // Cut at the terminating null, or the path would carry the rest of the buffer.
    name.resize(wcslen(name.c_str()));
    // nFilterIndex counts from 1, not from 0.
    return FileAnswer{std::filesystem::path(name), static_cast<int>(dialog.nFilterIndex)};
}

std::optional<std::filesystem::path> askForFolder(HWND owner, const wchar_t* title,
                                                  const std::filesystem::path& start) {
    IFileOpenDialog* dialog = nullptr;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&dialog))))
        return std::nullopt;
    std::optional<std::filesystem::path> chosen;
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    // Added to the options the dialog already has. FOS_FORCEFILESYSTEM keeps out items without a
    // path, which GetDisplayName() below could not name.
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM);
    dialog->SetTitle(title);
    IShellItem* item = nullptr;
    // A start folder that cannot be resolved is passed over, and the dialog opens where it would
    // by itself.
    if (!start.empty() &&
        SUCCEEDED(SHCreateItemFromParsingName(start.c_str(), nullptr, IID_PPV_ARGS(&item)))) {
        dialog->SetFolder(item);
        item->Release();
        item = nullptr;
    }
    // Show() returns a failure code on cancel too, so both cases leave `chosen` empty.
    if (SUCCEEDED(dialog->Show(owner)) && SUCCEEDED(dialog->GetResult(&item))) {
        PWSTR path = nullptr;
        if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
            chosen = std::filesystem::path(path);
            CoTaskMemFree(path);
        }
        item->Release();
    }
    dialog->Release();
    return chosen;
}

std::filesystem::path knownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    std::filesystem::path folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path)))
        folder = path;
    CoTaskMemFree(path); // also where it failed
    return folder;
}

WayOn askWayOn(HWND owner, const ErrorReport& report) {
    const std::wstring text = wide(report.text), informative = wide(report.informative),
                       title = wide(ProgramName);
    std::vector<std::wstring> labels;
    std::vector<TASKDIALOG_BUTTON> buttons;
    for (const WayOnButton& way : report.ways)
        labels.push_back(wide(way.label));
    // A second loop, once the labels are complete: a vector that grows moves its strings, and the
    // c_str() pointers taken before would dangle.
    for (std::size_t i = 0; i < labels.size(); ++i)
        buttons.push_back({WayOnIdBase + static_cast<int>(i), labels[i].c_str()});
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = owner;
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
    config.dwCommonButtons = TDCBF_OK_BUTTON;
    config.nDefaultButton = IDOK; // Return closes the box, as Escape does: no way on by mistake
    config.pfCallback = onTaskDialog;
    config.pszWindowTitle = title.c_str();
    config.pszMainIcon = TD_ERROR_ICON;
    config.pszMainInstruction = text.c_str();
    config.pszContent = informative.empty() ? nullptr : informative.c_str();
    config.cButtons = static_cast<UINT>(buttons.size());
    config.pButtons = buttons.empty() ? nullptr : buttons.data();
    int pressed = IDOK;
    // Where the task dialog cannot be shown, a plain box tells the error and the result is
    // WayOn::None.
    if (FAILED(TaskDialogIndirect(&config, &pressed, nullptr, nullptr)))
        MessageBoxW(owner, text.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
    const int way = pressed - WayOnIdBase;
    // Id 301 gives 1, the second way; IDOK gives -299, which is outside the list and so None.
    return way >= 0 && way < static_cast<int>(report.ways.size()) ? report.ways[way].way
                                                                  : WayOn::None;
}
