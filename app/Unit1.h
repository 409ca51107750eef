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
#include <QScrollBar>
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

// Memo1's vertical scroll bar. Every log line changes its range, yet past a few hundred lines
// the slider moves a pixel only every so many lines; it repaints only when what it shows
// changes, since a repaint of its full height wakes Qt's painting threads for each press.
class LogScrollBar : public QScrollBar {
public:
    LogScrollBar() : QScrollBar(Qt::Vertical) {}

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void updateIfChanged();
    struct Look {
        QRect slider;
        bool empty, atMinimum, atMaximum, down; // what the arrows and the groove show
        bool operator==(const Look&) const = default;
    };
    Look look() const;
    Look painted_{};
    bool lookPending_ = false;
};

class TForm1 : public QWidget {
    Q_OBJECT

public:
    // Runs the start-up sequence before returning, so before the window is first shown.
    explicit TForm1(GeneratorState& state, QWidget* parent = nullptr);

    TImage* Image1 = nullptr;
    TImage* Image2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    TImage* Image3 = nullptr;
    QPushButton* Button2 = nullptr;
    QLineEdit* MaskEdit1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;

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

// Appends `line` below the memo's last line and follows it if the view was at the bottom. Only the
// newest lines are paragraphs of their own; older ones share paragraphs, split by line separators,
// 16 lines at a time: Qt keeps a layout of some 260 bytes for every paragraph, several times what
// a 32-character line itself takes.
void appendLogLine(QPlainTextEdit& memo, const QString& line);
