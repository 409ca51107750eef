#pragma once
// invmap's main window and the generator state it works on.

#include "frame.h"
#include "startup.h"

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>
#include <cstdint>

// Everything the effect's generator holds, zero until start-up fills it. It lives for the
// whole run, outside the window.
struct GeneratorState {
    TableState tables;
    std::int32_t frameCounter = 0;
    Palette frameTexture{}; // the 8 x 8 corner of the target's frame texture, the only part read
    QImage framePicture;
};

// A picture area: draws its picture at its own size from the top-left corner, clipped, over
// the window's background. A new picture repaints only what it or the old one covered.
class TImage : public QWidget {
    Q_OBJECT

public:
    explicit TImage(QWidget* parent) : QWidget(parent) {}
    void setPicture(const QImage& picture);
    const QPixmap& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_; // converted once, when set
};

class TForm1 : public QWidget {
    Q_OBJECT

public:
    // Runs the start-up sequence before returning, so before the window is first shown.
    explicit TForm1(GeneratorState& state, QWidget* parent = nullptr);

    TImage* Image1;
    TImage* Image2;
    QPushButton* Button1;
    QPlainTextEdit* Memo1;
    TImage* Image3;
    QPushButton* Button2;
    QLineEdit* MaskEdit1;
    QCheckBox* CheckBox1;

    void FormCreate(QObject* sender);
    void Button1Click(QObject* sender);
    void Button2Click(QObject* sender);

private:
    void createControls();
    void connectEvents();
    template <typename Handler> void runGuarded(Handler handler, QObject* sender);

    GeneratorState& state_;
};

// The default report of an error that escapes a handler: a modal stop box with its text.
void showErrorReport(QWidget* parent, const QString& text);
