#pragma once
// File > Export preview... on Windows: the save dialog, then the file written through the window
// logic's export choice (export_request.h), the same door as invmap-tables, with a progress
// window for a long GIF whose Cancel leaves no file.

#include "export_request.h"

#include <functional>
#include <optional>
#include <string>
#include <windows.h>

// The export's options dialog: the scale (1 to 8), the colours (the texture's, or as the
// target draws them), for a GIF the frame count, and the file's size shown before it is
// written, as the options stand. None where cancelled. `whileOpen` (tests) is handed the
// dialog once it is shown, as a user's hand.
namespace ExportOption {
constexpr int Scale = 101, Colours = 102, Frames = 103, Size = 104;
}
using DialogHand = std::function<void(HWND dialog)>;
std::optional<ExportChoice> askExportOptions(HWND owner, const TableState& tables,
                                             const ExportChoice& offered,
                                             const DialogHand& whileOpen = {});

// Asks for the file's name (`chosen` answers instead, in tests), then for the options, then
// writes it. What the status bar tells; empty where either was cancelled. Throws FileError.
using NameChooser = std::function<std::wstring(const std::filesystem::path& suggested)>;
std::string exportPreview(HWND owner, const TableState& tables, const ExportChoice& choice,
                          const NameChooser& chosen = {}, const DialogHand& whileOpen = {});

// Writes the file of `choice`, showing the progress of a GIF in a window of its own; `cancelAt`
// (tests) presses its Cancel once that many frames are written.
std::string writeExportShowingProgress(HWND owner, const TableState& tables,
                                       const ExportChoice& choice, int cancelAt = 0);
