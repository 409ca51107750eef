#pragma once
// The window's reports of an error that escapes a handler.

#include "startup_run.h"

class QString;
class QWidget;

// The default report: a modal stop box with the error's text and OK.
void showErrorReport(QWidget* parent, const QString& text);

// A report with the ways on beside OK, as the window's logic gives them; the way the user took,
// or WayOn::None for OK.
WayOn showErrorReport(QWidget* parent, const ErrorReport& report);
