// Reload on save when another program holds the save open for a while right after it, as virus
// scanners and indexers do (on Windows sharing it with nobody): the window waits, says so in the
// status bar, and reads the save as soon as it opens, with no other save needed. The hold is
// the platform door's fault, an opening refused as the system refuses it.
#include "CreditsWatcher.h"
#include "StatusReport.h"
#include "dialog_answers.h"
#include "support.h"
#include "window_support.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

bool waitFor(const std::function<bool()>& done, int limit = 5000) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < limit)
        QTest::qWait(10);
    return done();
}

} // namespace

TEST(HeldSave, ASaveHeldOpenIsReadOnceItOpens) {
    ScratchWorkingDir dir;
    DialogAnswers noBoxes{{}};
    writeBytes(dir / "credits3.bmp", qBitmapBytes(asymmetricCredits(448, 320)));
    Started run;
    const Palette before = run.state->tables.palette;
    // Held from the save on: every opening refused, "Device or resource busy", for a second.
    QTimer hold;
    hold.setInterval(2);
    QObject::connect(&hold, &QTimer::timeout,
                     [] { platform::injectFault(platform::Call::OpenForReading, EBUSY); });
    hold.start();
    platform::injectFault(platform::Call::OpenForReading, EBUSY);
    writeBytes(dir / "credits3.bmp",
               qBitmapBytes(Picture{64, 64, std::vector<Rgb32>(64 * 64, 0xFF000000)}));
    const QString waiting = QStringLiteral(
        "Waiting to read the saved image: \"credits3.bmp\": Device or resource busy");
    EXPECT_TRUE(waitFor([&] { return run.form.status().outcome() == waiting; }))
        << run.form.status().outcome().toStdString();
    QTest::qWait(1000);
    EXPECT_EQ(run.form.status().outcome().toStdString(), waiting.toStdString())
        << "still waiting while held";
    EXPECT_EQ(run.state->tables.palette, before) << "nothing read while held";
    hold.stop();
    platform::clearInjectedFault();
    QElapsedTimer sinceRelease;
    sinceRelease.start();
    ASSERT_TRUE(waitFor([&] { return run.state->tables.palette == Palette{}; }))
        << "not read after the release: " << run.form.status().outcome().toStdString();
    EXPECT_LT(sinceRelease.elapsed(), 1000) << "read within a retry of the release";
    EXPECT_EQ(run.form.status().outcome(), QStringLiteral("map, mapodd and tex written"));
    EXPECT_EQ(readBytes(dir / "tex"), std::string(128 * 256, 9));
}
