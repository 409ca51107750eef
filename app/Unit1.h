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
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <memory>

// Everything the effect's generator holds, zero until start-up fills it. It lives for the
// whole run, outside the window.
struct GeneratorState {
    TableState tables;
    std::int32_t frameCounter = 0;
    Palette frameTexture{}; // the 8 x 8 corner of the target's frame texture, the only part read
    std::unique_ptr<Frame> framePicture; // none until the first "Generate"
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

// A push button that, like the classic controls, also clicks on Return and Enter while it has
// the focus.
class TButton : public QPushButton {
    Q_OBJECT

public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The artist's loop: the start-up sequence runs again on request, in the same folder (F5, after
// credits3.bmp was saved again) or in another one (Ctrl+O, or "Open..." in the box that says
// the credits image could not be read). Each run starts from a zero generator state, as a new
// program would, and keeps Memo1's lines.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    // Runs the start-up sequence before returning, so before the window is first shown.
    // `arguments`: none for the working directory, or one naming the folder to work in, after
    // an optional "--".
    explicit TForm1(GeneratorState& state, QStringList arguments = {}, QWidget* parent = nullptr);

    TImage* Image1 = nullptr;
    TImage* Image2 = nullptr;
    TButton* Button1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    TImage* Image3 = nullptr;
    TButton* Button2 = nullptr;
    QLineEdit* MaskEdit1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;

    void FormCreate(QObject* sender);
    void Button1Click(QObject* sender);
    void Button2Click(QObject* sender);
    void OpenCreditsImage();   // Ctrl+O: asks for a credits3.bmp and starts again in its folder
    void ReloadCreditsImage(); // F5: starts again in the same folder

    const std::filesystem::path& folder() const { return folder_; } // empty: the working one

private:
    void createControls();
    void connectEvents();
    template <typename Handler> void runGuarded(Handler handler, QObject* sender);
    template <typename ChooseFolder> void startUpGuarded(ChooseFolder chooseFolder);
    void startUp();
    void clearGeneratorState();

    GeneratorState& state_;
    const QStringList arguments_;
    std::filesystem::path folder_;
};

// The default report of an error that escapes a handler: a modal stop box with its text.
void showErrorReport(QWidget* parent, const QString& text);
// The same for a start-up that could not read the credits image, with the way on: its text
// says what F5 and Ctrl+O do, and an "Open..." button beside OK. True if that was pressed.
bool showCreditsErrorReport(QWidget* parent, const QString& text);

// What `invmap --help` prints.
extern const char* const InvmapHelp;

// Where the window goes: its designed place when its outer rectangle fits `available`,
// otherwise moved just enough to fit, or to the area's top-left corner where it is larger.
QPoint fittedPosition(const QRect& designed, const QRect& available);

// Views that the window's picture areas show without copying the pixels.
QImage creditsPicture(const Bitmap& credits);
QImage framePicture(const Frame& frame);
