#pragma once
// File > Export preview... as Qt asks for it: the file dialog, then the export's own dialog (the
// scale, the colours, the frame count, and the file's size before it is written), and a progress
// dialog for a long export, whose Cancel leaves no file. What is written is the window logic's
// export choice through the preview door (export_request.h).

#include "export_request.h"

#include <QDialog>
#include <QString>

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

// Asks for the file's name, then for the options, then writes it. What the status bar tells;
// empty where either dialog was cancelled. Throws FileError.
QString exportPreview(QWidget* parent, const TableState& tables, const ExportChoice& choice);

// Writes the file of `choice`, a .gif or a .png, with the progress dialog.
QString writeExport(QWidget* parent, const TableState& tables, const ExportChoice& choice);
