#pragma once
// File > Compare with a screenshot...'s dialogs in Qt: the counters to search (every counter, or
// a range), and the progress of the search, which runs on a thread of its own while the window
// answers, with its Cancel. The flow is the window's actions' (window_actions.h).

#include "background_work.h"
#include "compare_request.h"

#include <QDialog>

class QRadioButton;
class QSpinBox;
class QWidget;

// Every counter (the default) or the counters from the first, as many as given.
class CompareDialog : public QDialog {
    Q_OBJECT

public:
    CompareDialog(QWidget* parent, const CompareChoice& offered);
    CompareChoice choice() const;

private:
    CompareChoice offered_;
    QRadioButton* every_;
    QRadioButton* range_;
    QSpinBox* first_;
    QSpinBox* frames_;
};

// Waits for `work` in an event loop of its own, so that the windows answer and draw: a progress
// dialog shows once it takes a while, its Cancel cancels the work. Returns once it has ended.
void awaitingWork(QWidget* parent, const QString& title, BackgroundWork& work);
