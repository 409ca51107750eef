#pragma once
// File > Export preview...'s dialogs on Windows: the options, and the progress window of a long
// GIF whose Cancel leaves no file. The flow is the window's actions' (window_actions.h).

#include "export_request.h"
#include "window_view.h"

#include <functional>
#include <optional>
#include <string>
#include <windows.h>

// The export's options dialog: the scale (1 to 8), the colours (the texture's, or as the
// target draws them), for a GIF the frame count, and the file's size shown before it is
// written, as the options stand. None where cancelled.
namespace ExportOption {
constexpr int Scale = 101, Colours = 102, Frames = 103, Size = 104;
}
constexpr const wchar_t* ExportOptionsClass = L"invmapExportOptions";
constexpr const wchar_t* ExportProgressClass = L"invmapProgress";
std::optional<ExportChoice> askExportOptions(HWND owner, const TableState& tables,
                                             const ExportChoice& offered);

// Long work of `steps` steps, told as `text`, in a progress window of its own whose Cancel
// makes the progress throw ExportCancelled; what the work returns.
std::string showingProgress(HWND owner, const std::wstring& text, int steps,
                            const WindowView::Work& work);
