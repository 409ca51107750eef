#pragma once
// Windows' own file and folder dialogs and its task dialog, as invmap.exe asks with them.

#include "window_view.h"

#include <filesystem>
#include <optional>
#include <shlobj.h>
#include <windows.h>

// The file dialog of `question`, its kinds as Windows writes them; none where cancelled.
std::optional<FileAnswer> askForFile(HWND owner, const FileQuestion& question);

// The folder picker, opened in `start` where it is given; none where cancelled.
std::optional<std::filesystem::path> askForFolder(HWND owner, const wchar_t* title,
                                                  const std::filesystem::path& start = {});

// The user's folder that Windows knows as `id` (FOLDERID_Documents, FOLDERID_Profile); empty
// where it has none.
std::filesystem::path knownFolder(REFKNOWNFOLDERID id);

// The task dialog of an error report: its text, what the user can do, the ways on as buttons
// beside OK, which is the default; Escape closes it as OK does. The way chosen, or WayOn::None.
WayOn askWayOn(HWND owner, const ErrorReport& report);
