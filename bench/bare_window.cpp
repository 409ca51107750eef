// The yardsticks for invmap's time to a visible window: a bare Qt window of the same size and
// caption, with no start-up work. With --text-area it also holds a multi-line text area, the one
// control that makes Qt load its fonts before the window is shown; with --controls it holds
// controls of the same kinds, captions and font as invmap's, and still does none of its work.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>
#include <cstring>

namespace {

void addControls(QWidget& window) {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    window.setFont(font);
    for (const QRect& area : {QRect(8, 8, 256, 256), QRect(272, 8, 448, 320)})
        (new QWidget(&window))->setGeometry(area);
    (new QPushButton(QStringLiteral("Generate"), &window))->setGeometry(72, 272, 97, 25);
    (new QPlainTextEdit(&window))->setGeometry(8, 296, 257, 337);
    (new QWidget(&window))->setGeometry(272, 336, 448, 320);
    (new QPushButton(QStringLiteral("Test"), &window))->setGeometry(168, 272, 97, 25);
    auto* edit = new QLineEdit(&window);
    edit->setGeometry(12, 274, 54, 21);
    edit->setInputMask(QStringLiteral("000; "));
    (new QCheckBox(QStringLiteral("CheckBox1"), &window))->setGeometry(8, 640, 97, 17);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Form1"));
    window.move(192, 107);
    window.resize(729, 657);
    const char* option = argc > 1 ? argv[1] : "";
    if (std::strcmp(option, "--text-area") == 0)
        (new QPlainTextEdit(&window))->setGeometry(8, 296, 257, 337);
    else if (std::strcmp(option, "--controls") == 0)
        addControls(window);
    window.show();
    return QApplication::exec();
}
