#pragma once
// The window's reports of an error that escapes a handler.

class QString;
class QWidget;

// The default report: a modal stop box with the error's text and OK.
void showErrorReport(QWidget* parent, const QString& text);

// The way on the user took from a report: none (OK), or one of its buttons.
enum class WayOn { None, Open, Sample, TablesFolder };

// The report of a start-up that could not read the credits image `image`, with the ways on: its
// text says what reload on save, F5 and Ctrl+O do, beside OK are "Open..." and, where a sample
// is installed, "Start from the sample...".
WayOn showCreditsErrorReport(QWidget* parent, const QString& text, const QString& image,
                             bool sampleInstalled);
// The report of tables that could not be written beside their image, for want of permission or
// on a read-only file system, with "Choose a folder for the tables..." beside OK.
WayOn showTablesErrorReport(QWidget* parent, const QString& text);
