#pragma once
// File > Export preview...'s dialogs in Qt: the export's own (the scale, the colours, the frame
// count, and the file's size before it is written), and the progress of a long export, whose
// Cancel leaves no file. The flow is the window's actions' (window_actions.h).

#include "export_request.h"
#include "window_view.h"

#include <QDialog>
#include <QString>
#include <string>

class QComboBox;
class QLabel;
class QSpinBox;
class QWidget;

// The export's options, from `choice`, the file's size told as they change.
class ExportDialog : public QDialog {
    Q_OBJECT

public:
    ExportDialog(QWidget* parent, const TableState& tables, const ExportChoice& choice);
    ExportChoice choice() const;
    QString sizeShown() const;

private:
    void showSize();

    const TableState& tables_;
    ExportChoice choice_;
    QSpinBox* scale_;
    QComboBox* colours_;
    QSpinBox* frames_;
    QLabel* size_;
};

// Long work of `steps` steps, told as `text`, in a progress dialog whose Cancel makes the
// progress throw ExportCancelled; what the work returns.
std::string showingProgress(QWidget* parent, const QString& text, int steps,
                            const WindowView::Work& work);
