// Draws the README's pictures of the window from the build, offscreen: the main window after two
// "Generate" presses with 23 "Test" presses between them, and the player at the window's counter,
// paused, at zoom 4. What they show is what the build shows; scripts/make-pictures runs it.
// usage: make_pictures FOLDER OUT_DIR   (the window works in FOLDER, which holds credits3.bmp)
#include "Player.h"
#include "TButton.h"
#include "Unit1.h"
#include "frame.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <cstdio>

namespace {

// What the screen shows of `window`, once shown and drawn, as a user would take it.
bool save(QWidget& window, const QString& file) {
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    QTest::qWait(20);
    const QImage picture = window.screen()->grabWindow(window.winId()).toImage();
    if (picture.convertToFormat(QImage::Format_RGB888).save(file, "PNG"))
        return true;
    std::fprintf(stderr, "make_pictures: \"%s\": cannot be written\n", qPrintable(file));
    return false;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_pictures FOLDER OUT_DIR\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString out = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    if (!QDir::setCurrent(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "make_pictures: \"%s\": no such folder\n", argv[1]);
        return 1;
    }
    GeneratorState state;
    TForm1 form(state);
    form.show();
    form.Button1->click();
    for (int press = 0; press < 23; ++press)
        form.Button2->click();
    form.Button1->click();
    if (!save(form, out + QStringLiteral("/screenshot.png")))
        return 1;

    form.Play();
    Player& player = *form.player();
    player.togglePlaying(); // paused, then back at the counter it opened at: no clock in it
    player.goHome();
    player.setZoom(4);
    // As large as the frame at that zoom needs, whatever the screen's size.
    const QWidget* view = player.findChild<QWidget*>(QStringLiteral("frameView"));
    player.resize(player.width() + 4 * FrameWidth - view->width(),
                  player.height() + 4 * FrameHeight - view->height());
    return save(player, out + QStringLiteral("/player.png")) ? 0 : 1;
}
