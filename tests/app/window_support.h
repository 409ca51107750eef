#pragma once
// Helpers for tests that drive invmap's window offscreen.

#include "CommandLine.h"
#include "ErrorReport.h"
#include "Pictures.h"
#include "TButton.h"
#include "TImage.h"
#include "Unit1.h"
#include "WindowPlacement.h"
#include "frame.h"
#include "support.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <memory>
#include <vector>

namespace testing_support {

// A scratch directory's path as Qt takes it.
inline QString qPath(const ScratchDir& dir) {
    return QString::fromStdString(dir.path().string());
}
// File contents and bitmaps as the Qt-side tests hold them.
inline QByteArray readQBytes(const std::filesystem::path& file) {
    return QByteArray::fromStdString(readBytes(file));
}
inline void writeBytes(const std::filesystem::path& file, const QByteArray& bytes) {
    writeBytes(file, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}
inline QByteArray qBitmapBytes(const Picture& picture) {
    return QByteArray::fromStdString(bitmapBytes(picture));
}
// The picture as an 8-bit RGB PNG, as a paint program saves it.
inline QByteArray qPngBytes(const Picture& picture) {
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            image.setPixel(x, y, picture.at(x, y));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_RGB888).save(&buffer, "PNG");
    return bytes;
}

// The frame as Image3 should show it, built pixel by pixel from its colours rather than by the
// window's own conversion, so that a swap of channels there shows.
inline QImage expectedImage(const Frame& frame) {
    QImage image(FrameWidth, FrameHeight, QImage::Format_RGB32);
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x) {
            const Rgb pixel = frame.at(x, y);
            image.setPixel(x, y, qRgb(pixel.r, pixel.g, pixel.b));
        }
    return image;
}

// Runs the test inside a scratch working directory, where start-up reads and writes.
class ScratchWorkingDir {
public:
    ScratchWorkingDir() : previous_(QDir::currentPath()) { QDir::setCurrent(qPath(scratch)); }
    ~ScratchWorkingDir() { QDir::setCurrent(previous_); }
    ScratchWorkingDir(const ScratchWorkingDir&) = delete;
    ScratchWorkingDir& operator=(const ScratchWorkingDir&) = delete;
    std::filesystem::path operator/(const char* name) const { return scratch / name; }
    ScratchDir scratch;

private:
    QString previous_;
};

struct SeenBox {
    QString title, text;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
};

// Answers every modal message box that opens while it lives, as a user pressing OK would,
// and records what each showed.
class MessageBoxAnswerer {
public:
    MessageBoxAnswerer() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { answer(); });
        timer_.start();
    }
    const std::vector<SeenBox>& seen() const { return seen_; }

private:
    void answer() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        seen_.push_back(
            SeenBox{box->windowTitle(), box->text(), box->icon(), box->standardButtons()});
        box->button(QMessageBox::Ok)->click();
    }
    QTimer timer_;
    std::vector<SeenBox> seen_;
};

// A started window over a fresh, zero-filled generator state.
struct Started {
    Started() : state(std::make_unique<GeneratorState>()), form(*state) {}
    std::unique_ptr<GeneratorState> state;
    TForm1 form;
};

} // namespace testing_support
