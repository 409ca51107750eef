#include "Unit1.h"

#include <QApplication>
#include <memory>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("invmap"));
    // Outlives the window; value-initialised, so every table starts zero.
    const auto generatorState = std::make_unique<GeneratorState>();
    TForm1 Form1(*generatorState);
    Form1.show();
    QApplication::exec();
    return 0;
}
