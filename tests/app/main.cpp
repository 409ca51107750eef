// One test binary for the whole program; the window tests need a QApplication, which runs
// offscreen unless a display platform is asked for. What Qt finds through the system's data
// and configuration folders (an installed invmap's sample among them) comes from folders of the
// suite's own, empty unless a test fills them, and so do its home, cache and runtime folders, so
// that the suite sees the same machine wherever it runs and leaves nothing in the user's; the
// programs it starts inherit them, and the locale the tests' texts are in.
#include "support.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// A dialog that stays open with nobody to answer it (a test that expected another, or none)
// fails the test that opened it and is closed, so that a broken build ends in seconds instead of
// waiting at ctest's limit. A progress dialog closes by itself.
class UnansweredDialogs {
public:
    static constexpr int Patience = 10000; // ms; any test answers its dialogs within 0.1 s
    UnansweredDialogs() {
        timer_.setInterval(200);
        QObject::connect(&timer_, &QTimer::timeout, [this] { check(); });
        timer_.start();
    }

private:
    void check() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || qobject_cast<QProgressDialog*>(modal)) {
            seen_ = nullptr;
            return;
        }
        if (modal != seen_) {
            seen_ = modal;
            since_.start();
            return;
        }
        if (since_.elapsed() < Patience)
            return;
        const auto* box = qobject_cast<QMessageBox*>(modal);
        ADD_FAILURE() << "a dialog nobody answered: "
                      << (box ? box->text() : modal->windowTitle()).toStdString();
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        seen_ = nullptr;
    }
    QTimer timer_;
    QPointer<QWidget> seen_;
    QElapsedTimer since_;
};

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const ScratchDir own;
    for (const char* variable :
         {"HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS",
          "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
        const std::filesystem::path folder = own / variable;
        std::filesystem::create_directory(folder);
        setEnvironment(variable, folder.c_str());
    }
    // Qt takes a runtime folder only if it is the user's own alone.
    std::filesystem::permissions(own / "XDG_RUNTIME_DIR", std::filesystem::perms::owner_all);
    // The texts the tests expect are the untranslated ones, in UTF-8: the system's reasons as
    // the C library gives them untranslated, numbers with a decimal point.
    setEnvironment("LC_ALL", "C.UTF-8");
    setEnvironment("LANGUAGE", nullptr);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("invmap"));
    const UnansweredDialogs watchdog;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
