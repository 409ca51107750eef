#include "CommandLine.h"
#include "Unit1.h"
#include "platform.h"

#include <QApplication>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#if INVMAP_FONTCONFIG
#include <fontconfig/fontconfig.h>
#include <thread>
#endif

namespace {

// The window holds 14 descriptors beyond the standard three once shown and 16 with a file
// dialog open (Qt's and GLib's event loops, the display, the file-system watch), and at most
// three files at a time; the rest is room for what a platform's plugins may add.
constexpr unsigned WindowDescriptors = 24;

// What the toolkit says while it connects to the display is held back: if no display can be
// had, the user gets one line that says so instead of the toolkit's advice and an abort.
struct HeldMessage {
    QtMsgType type;
    std::string category;
    QString text;
};
std::vector<HeldMessage> heldMessages;
QtMessageHandler toolkitHandler = nullptr;

constexpr const char* NoDisplay =
    "invmap: no usable display to open a window on; invmap-tables writes the tables without one\n";

void holdWhileConnecting(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        std::fputs(NoDisplay, stderr);
        std::_Exit(1);
    }
    heldMessages.push_back({type, context.category ? context.category : "", text});
}

void releaseHeldMessages() {
    qInstallMessageHandler(toolkitHandler);
    for (const HeldMessage& held : heldMessages) {
        const QMessageLogContext context(nullptr, 0, nullptr, held.category.c_str());
        toolkitHandler(held.type, context, held.text);
    }
    heldMessages.clear();
}

// What Qt left of the command line after taking its own options, as the system gave it: a
// name in any bytes reaches the start-up as it is, not decoded and encoded again.
std::vector<std::string> folderArguments(int argc, char* argv[]) {
    return {argv + std::min(argc, 1), argv + argc};
}

int print(const char* text) {
    if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "invmap: cannot write to standard output: %s\n",
                     systemReason(errno).c_str());
        return 1;
    }
    return 0;
}

// "invmap: PROBLEM" and where to look, on standard error; exit status 2.
int usageError(const std::string& problem) {
    std::fprintf(stderr, "invmap: %s\nTry 'invmap --help' for more information.\n",
                 problem.c_str());
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    if (const char* text = informationAsked(argc, argv))
        return print(text);
    // A wrong long option is told as GNU's tools tell it, with or without a display.
    if (const std::string problem = longOptionProblem(argc, argv); !problem.empty())
        return usageError(problem);
    // Qt and GLib end the program, or wait for ever in a box, where they find no descriptor free,
    // so a limit too low is told before they start and before any table is written.
    if (const std::string shortage = platform::descriptorShortage(WindowDescriptors);
        !shortage.empty()) {
        std::fprintf(stderr, "invmap: %s\n", shortage.c_str());
        return 1;
    }
    // A file-size limit makes an over-long write fail with "File too large", reported like any
    // other write failure, instead of killing the program.
    platform::reportFileSizeLimitAsError();
    // Qt reads the system's font configuration only when the first control with text is made,
    // after it has connected to the display; reading it meanwhile on a helper thread takes it off
    // the way to a visible window. Fontconfig's initialisation is thread-safe, and the join
    // leaves Qt an initialised configuration before it asks for one.
#if INVMAP_FONTCONFIG
    std::thread fontConfiguration([] { FcInit(); });
#endif
    toolkitHandler = qInstallMessageHandler(holdWhileConnecting);
    QApplication application(argc, argv);
    releaseHeldMessages();
#if INVMAP_FONTCONFIG
    fontConfiguration.join();
#endif
    QApplication::setApplicationName(QStringLiteral("invmap"));
    // A command line invmap does not take is told as GNU's tools tell it, without a window.
    const StartFolder start = ::startFolderOf(folderArguments(argc, argv));
    if (!start.problem.empty())
        return usageError(start.problem);
    // Outlives the window; value-initialised, so every table starts zero.
    const auto generatorState = std::make_unique<GeneratorState>();
    TForm1 Form1(*generatorState, start);
    Form1.show();
    QApplication::exec();
    return 0;
}
