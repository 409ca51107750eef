// One test binary for the whole program; the window tests need a QApplication, which runs
// offscreen unless a display platform is asked for.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("invmap"));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
