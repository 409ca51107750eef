#pragma once
// File > Export preview... as Qt asks for it: the file dialog, and a progress dialog for a long
// export, whose Cancel leaves no file. What is written is the window logic's export request
// through the preview door (export_request.h).

#include "export_request.h"

#include <QString>

class QWidget;

// Asks for the file's name, then writes it. What the status bar tells; empty where no name was
// chosen. Throws FileError.
QString exportPreview(QWidget* parent, const TableState& tables, const PreviewRequest& request);

// The same for the file of `request`, a .gif or a .png.
QString writeExport(QWidget* parent, const TableState& tables, const PreviewRequest& request);
