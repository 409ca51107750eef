#pragma once
// The window's reports of an error that escapes a handler.

class QString;
class QWidget;

// The default report: a modal stop box with the error's text and OK.
void showErrorReport(QWidget* parent, const QString& text);
// The same for a start-up that could not read the credits image, with the way on: its text
// says what F5 and Ctrl+O do, and an "Open..." button beside OK. True if that was pressed.
bool showCreditsErrorReport(QWidget* parent, const QString& text);
