#pragma once
// invmap's main window and the generator state it works on.

#include "CommandLine.h"
#include "frame.h"
#include "startup.h"

#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <memory>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class TButton;
class TImage;

// Everything the effect's generator holds, zero until start-up fills it. It lives for the
// whole run, outside the window.
struct GeneratorState {
    TableState tables;
    FrameTables frameTables{}; // the inversion tables as the frame reads them, derived from them
    std::int32_t frameCounter = 0;
    Palette frameTexture{}; // the 8 x 8 corner of the target's frame texture, the only part read
    std::unique_ptr<Frame> framePicture; // none until the first "Generate"
};

// The artist's loop: the start-up sequence runs again on request, on the same credits image (F5,
// after it was saved again) or on another one, a bitmap or a PNG of any name (Ctrl+O, or
// "Open..." in the box that says the credits image could not be read). Each run starts from a zero
// generator state, as a new program would, and keeps Memo1's lines.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    // Runs the start-up sequence in `start`'s folder before returning, so before the window is
    // first shown.
    explicit TForm1(GeneratorState& state, StartFolder start = {}, QWidget* parent = nullptr);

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
    void OpenCreditsImage();   // Ctrl+O: asks for a credits image and starts again with it
    void ReloadCreditsImage(); // F5: reads the same credits image again

    const std::filesystem::path& folder() const { return place_.folder; } // empty: the working one
    const CreditsPlace& placeInUse() const { return place_; } // the credits image and folder

private:
    void createControls();
    void connectEvents();
    template <typename Handler> void runGuarded(Handler handler, QObject* sender);
    template <typename ChooseFolder> void startUpGuarded(ChooseFolder chooseFolder);
    void startUp();
    void clearGeneratorState();

    GeneratorState& state_;
    const StartFolder start_;
    CreditsPlace place_;
};
