// The yardstick for invmap's time to a visible window: a bare Qt window of the same size and
// caption, with no controls and no start-up work.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Form1"));
    window.move(192, 107);
    window.resize(729, 657);
    window.show();
    return QApplication::exec();
}
