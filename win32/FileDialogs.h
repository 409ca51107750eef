#pragma once
// Windows' own file and folder dialogs, as invmap.exe asks with them.

#include <filesystem>
#include <optional>
#include <shlobj.h>
#include <windows.h>

// What a file dialog asks: its title, its filter ("Name\0*.x\0...\0"), where it starts (a
// folder, or a file whose name is offered), and whether it saves (asking before a file of the
// name is replaced) or opens one that is there.
struct FileQuestion {
    const wchar_t* title;
    const wchar_t* filter;
    std::filesystem::path start;
    bool save = false;
};
struct FileAnswer {
    std::filesystem::path file;
    int filter = 1; // which of the filter's kinds was chosen, from 1
};
// None where cancelled.
std::optional<FileAnswer> askForFile(HWND owner, const FileQuestion& question);

// The folder picker, opened in `start` where it is given; none where cancelled.
std::optional<std::filesystem::path> askForFolder(HWND owner, const wchar_t* title,
                                                  const std::filesystem::path& start = {});

// The user's folder that Windows knows as `id` (FOLDERID_Documents, FOLDERID_Profile); empty
// where it has none.
std::filesystem::path knownFolder(REFKNOWNFOLDERID id);
