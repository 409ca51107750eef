// File > Compare with a screenshot... in the Qt window: the dialog's every counter or range, the
// outcome whole in the status bar's tip, and the search waited for while the window answers,
// its Cancel taken.
#include "CompareDialog.h"
#include "StatusReport.h"
#include "dialog_answers.h"
#include "screenshot_fixture.h"
#include "support.h"
#include "window_support.h"

#include <QAction>
#include <QLabel>
#include <QProgressDialog>
#include <QStatusBar>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

struct ComparedSession {
    ComparedSession() {
        writeBytes(dir / "credits3.bmp", qBitmapBytes(asymmetricCredits(448, 320)));
        run = std::make_unique<Started>();
        const GeneratorState& state = *run->state;
        writeBytes(dir / "shot.png",
                   qPngBytes(targetScreenshot(state.frameTables, state.tables.palette,
                                              state.tables.codes, 40, 2)
                                 .picture));
    }
    ScratchWorkingDir dir;
    std::unique_ptr<Started> run;
};

// Work that ends only once cancelled, or after a long while where no Cancel ever comes.
struct UntilCancelled : BackgroundWork {
    std::string progressText() const override { return "Comparing with \"shot.png\": 50 %"; }
    int permille() const override { return 500; }
    bool ended() const override {
        return cancelled || std::chrono::steady_clock::now() - started > std::chrono::seconds(20);
    }
    void cancel() override { cancelled = true; }
    std::atomic<bool> cancelled{false};
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
};

} // namespace

// A range chosen in the dialog is searched alone: the frame of counter 40 is not among the
// counters 41 to 48, and the outcome names the best candidate, whole in the outcome's tip.
TEST(CompareWindow, TheRangeChosenIsSearchedAndToldWhole) {
    ComparedSession s;
    {
        DialogAnswers answers(
            {choose(s.dir / "shot.png", s.dir.scratch.path()), compareWith(std::pair(41, 8))});
        s.run->form.menuActions()[MenuCommand::Compare]->trigger();
        EXPECT_TRUE(answers.allUsed());
    }
    const QString told = s.run->form.status().outcome();
    EXPECT_TRUE(told.startsWith(QStringLiteral("no frame of the counters 41 to 48 is found in \"")))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("; best candidate: counter "))) << told.toStdString();
    const auto* outcome =
        s.run->form.statusBar()->findChild<QLabel*>(QStringLiteral("statusOutcome"));
    ASSERT_NE(outcome, nullptr);
    EXPECT_EQ(outcome->toolTip(), told);
    EXPECT_EQ(s.run->form.player(), nullptr) << "nothing found, nothing shown";
}

// While the search runs the window's events go on (its timers fire, its dialogs answer), the
// progress dialog shows, and its Cancel ends the work, which leaves the window as it was.
TEST(CompareWindow, TheWindowAnswersWhileItWaitsAndCancelEndsTheWork) {
    ComparedSession s;
    const QString before = s.run->form.status().outcome();
    int ticks = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start();
    UntilCancelled work;
    int ticksAtCancel = -1;
    QString shownText;
    {
        DialogAnswers answers({[&](QWidget* modal) {
                                  auto* progress = qobject_cast<QProgressDialog*>(modal);
                                  ASSERT_NE(progress, nullptr);
                                  shownText = progress->labelText();
                                  ticksAtCancel = ticks;
                                  pressButton(progress, QStringLiteral("Cancel"));
                              }},
                              true);
        awaitingWork(&s.run->form, QStringLiteral("Compare with a screenshot"), work);
        EXPECT_TRUE(answers.allUsed());
    }
    EXPECT_TRUE(work.cancelled) << "ended by Cancel, not by the test's own time";
    EXPECT_GT(ticksAtCancel, 10) << "the window's timers ran while it waited";
    EXPECT_EQ(shownText, QStringLiteral("Comparing with \"shot.png\": 50 %"));
    EXPECT_EQ(s.run->form.status().outcome(), before);
    EXPECT_EQ(s.run->form.player(), nullptr);
}
