// One test binary for the whole program; the window tests need a QApplication, which runs
// offscreen unless a display platform is asked for. What Qt finds through the system's data
// and configuration folders (an installed invmap's sample among them) comes from folders of the
// suite's own, empty unless a test fills them, so that the suite sees the same machine wherever
// it runs; the programs it starts inherit them.
#include "support.h"

#include <QApplication>
#include <gtest/gtest.h>

using namespace testing_support;

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const ScratchDir own;
    for (const char* variable :
         {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"}) {
        const std::filesystem::path folder = own / variable;
        std::filesystem::create_directory(folder);
        setEnvironment(variable, folder.c_str());
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("invmap"));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
