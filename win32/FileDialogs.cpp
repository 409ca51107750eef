#include "FileDialogs.h"

#include "Text.h"

#include <commdlg.h>
#include <shobjidl.h>
#include <string>

namespace {

// "Bitmaps (*.bmp)\0*.bmp\0PNG images (*.png)\0*.png\0", its patterns joined by ";".
std::wstring filterOf(const std::vector<FileFilter>& filters) {
    std::wstring text;
    for (const FileFilter& filter : filters) {
        std::string patterns;
        for (const std::string& pattern : filter.patterns)
            patterns += (patterns.empty() ? "" : ";") + pattern;
        text += wide(filter.name + " (" + patterns + ")") + L'\0' + wide(patterns) + L'\0';
    }
    return text;
}

} // namespace

std::optional<FileAnswer> askForFile(HWND owner, const FileQuestion& question) {
    const std::wstring filter = filterOf(question.filters), title = wide(question.title);
    std::error_code unknown;
    const bool folder = std::filesystem::is_directory(question.start, unknown);
    std::wstring name = folder ? std::wstring() : question.start.filename().wstring();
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
    name.resize(wcslen(name.c_str()));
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
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM);
    dialog->SetTitle(title);
    IShellItem* item = nullptr;
    if (!start.empty() &&
        SUCCEEDED(SHCreateItemFromParsingName(start.c_str(), nullptr, IID_PPV_ARGS(&item)))) {
        dialog->SetFolder(item);
        item->Release();
        item = nullptr;
    }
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
