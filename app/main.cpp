#include "Unit1.h"

#include <QApplication>
#include <fontconfig/fontconfig.h>
#include <memory>
#include <thread>

int main(int argc, char* argv[]) {
    // Qt reads the system's font configuration only when the first control with text is made,
    // after it has connected to the display; reading it meanwhile on a helper thread takes it off
    // the way to a visible window. Fontconfig's initialisation is thread-safe, and the join
    // leaves Qt an initialised configuration before it asks for one.
    std::thread fontConfiguration([] { FcInit(); });
    QApplication application(argc, argv);
    fontConfiguration.join();
    QApplication::setApplicationName(QStringLiteral("invmap"));
    // Outlives the window; value-initialised, so every table starts zero.
    const auto generatorState = std::make_unique<GeneratorState>();
    TForm1 Form1(*generatorState);
    Form1.show();
    QApplication::exec();
    return 0;
}
