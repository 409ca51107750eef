#pragma once
// File > Export preview... on Windows: the save dialog, then the file written through the window
// logic's export choice (export_request.h), the same door as invmap-tables, with a progress
// window for a long GIF whose Cancel leaves no file.

#include "export_request.h"

#include <functional>
#include <string>
#include <windows.h>

// Asks for the file's name (`chosen` answers instead, in tests), then writes it. What the
// status bar tells; empty where no name was chosen. Throws FileError.
using NameChooser = std::function<std::wstring(const std::filesystem::path& suggested)>;
std::string exportPreview(HWND owner, const TableState& tables, const ExportChoice& choice,
                          const NameChooser& chosen = {});

// Writes the file of `choice`, showing the progress of a GIF in a window of its own; `cancelAt`
// (tests) presses its Cancel once that many frames are written.
std::string writeExportShowingProgress(HWND owner, const TableState& tables,
                                       const ExportChoice& choice, int cancelAt = 0);
