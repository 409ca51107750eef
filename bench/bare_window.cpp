// The yardsticks for invmap's time to a visible window: a bare Qt window of the same size and
// caption, with no start-up work; with --text-area it also holds a multi-line text area, the one
// control that makes Qt load its fonts before the window is shown.
#include <QApplication>
#include <QPlainTextEdit>
#include <QWidget>
#include <cstring>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Form1"));
    window.move(192, 107);
    window.resize(729, 657);
    if (argc > 1 && std::strcmp(argv[1], "--text-area") == 0)
        (new QPlainTextEdit(&window))->setGeometry(8, 296, 257, 337);
    window.show();
    return QApplication::exec();
}
