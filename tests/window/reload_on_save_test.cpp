// Reload on save: the credits image saved again is read by itself once it has been quiet for a
// moment, as F5 reads it; a save that does not read changes nothing and says why in the status
// bar, never in a box.
#include "CreditsWatcher.h"
#include "StatusReport.h"
#include "dialog_answers.h"
#include "window_support.h"

#include <QAction>
#include <QLabel>
#include <QStatusBar>
#include <QElapsedTimer>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// Runs the event loop until `done` holds, for at most `limit`; whether it held.
bool waitFor(const std::function<bool()>& done, int limit = 5000) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < limit)
        QTest::qWait(10);
    return done();
}

// Runs the event loop well past the quiet time.
void idle() {
    QTest::qWait(static_cast<int>(CreditsWatcher::QuietTime.count()) * 3);
}

QByteArray blackCredits() {
    return qBitmapBytes(Picture{64, 64, std::vector<Rgb32>(64 * 64, 0xFF000000)});
}

struct Session {
    Session() {
        writeBytes(dir / "credits3.bmp", original);
        run = std::make_unique<Started>();
        QTest::mouseClick(run->form.Button1, Qt::LeftButton);
        QTest::mouseClick(run->form.Button1, Qt::LeftButton);
        tex = readQBytes(dir / "tex");
    }
    bool reloaded() const { return run->state->frameCounter == 0; }
    // What a save that did not read leaves: the tables, files and frame as they were.
    void expectUnchanged() const {
        EXPECT_EQ(run->state->frameCounter, 2);
        EXPECT_EQ(readQBytes(dir / "tex"), tex);
        EXPECT_FALSE(run->form.Image3->picture().isNull());
        EXPECT_EQ(run->state->tables.palette, paletteOf(asymmetricCredits(448, 320)));
    }
    void expectBlack() const {
        EXPECT_EQ(readQBytes(dir / "tex"), QByteArray(128 * 256, 9));
        EXPECT_TRUE(run->form.Image3->picture().isNull());
        EXPECT_EQ(run->form.status().outcome(), QStringLiteral("map, mapodd and tex written"));
    }
    ScratchWorkingDir dir;
    QByteArray original = qBitmapBytes(asymmetricCredits(448, 320));
    QByteArray tex;
    std::unique_ptr<Started> run;
    DialogAnswers noBoxes{{}}; // any box fails the test
};

} // namespace

TEST(ReloadOnSave, ASavedImageIsReadAsF5ReadsIt) {
    Session s;
    writeBytes(s.dir / "credits3.bmp", blackCredits());
    ASSERT_TRUE(waitFor([&] { return s.reloaded(); }));
    s.expectBlack();
    EXPECT_EQ(s.run->form.Memo1->toPlainText().count(QLatin1Char('\n')), 1) << "lines kept";
    // Its own tables written beside it start no second reading.
    QTest::mouseClick(s.run->form.Button2, Qt::LeftButton);
    idle();
    EXPECT_EQ(s.run->state->frameCounter, 1);
}

// A file cut short, as a save caught half way: nothing changes, the status bar says why, and the
// next save is read.
TEST(ReloadOnSave, AHalfSavedFileChangesNothingAndTheNextSaveIsRead) {
    for (const bool png : {false, true}) {
        SCOPED_TRACE(png ? "PNG" : "bitmap");
        Session s;
        const QByteArray whole = png ? qPngBytes(asymmetricCredits(64, 64)) : blackCredits();
        writeBytes(s.dir / "credits3.bmp", whole.left(whole.size() / 2));
        ASSERT_TRUE(waitFor([&] {
            return s.run->form.status().outcome().startsWith(
                QStringLiteral("Saved image not read, nothing changed: \"credits3.bmp\": "));
        })) << s.run->form.status().outcome().toStdString();
        s.expectUnchanged();
        writeBytes(s.dir / "credits3.bmp", blackCredits());
        ASSERT_TRUE(waitFor([&] { return s.reloaded(); }));
        s.expectBlack();
    }
}

// Editors save by writing a new file and renaming it over the old one.
TEST(ReloadOnSave, ANewFileRenamedOverTheOldIsRead) {
    Session s;
    for (int save = 0; save < 2; ++save) {
        SCOPED_TRACE(save);
        writeBytes(s.dir / ".credits3.bmp.new", save == 0 ? blackCredits() : s.original);
        std::filesystem::rename(s.dir / ".credits3.bmp.new", s.dir / "credits3.bmp");
        ASSERT_TRUE(waitFor([&] {
            return s.run->state->tables.palette ==
                   (save == 0 ? Palette{} : paletteOf(asymmetricCredits(448, 320)));
        }));
    }
}

// A save in several writes, none more than the quiet time apart but longer in all, is read once,
// whole: no part of it is read on the way.
TEST(ReloadOnSave, ASaveInSeveralWritesIsReadOnceWhole) {
    Session s;
    const QByteArray whole = blackCredits();
    constexpr int Parts = 8;
    for (int part = 1; part <= Parts; ++part) {
        writeBytes(s.dir / "credits3.bmp", whole.left(whole.size() * part / Parts));
        QTest::qWait(static_cast<int>(CreditsWatcher::QuietTime.count()) / 4);
        EXPECT_EQ(s.run->state->frameCounter, 2) << "read before the save ended, at part " << part;
        EXPECT_EQ(s.run->form.status().outcome(), QStringLiteral("map, mapodd and tex written"))
            << "part " << part << " was read";
    }
    ASSERT_TRUE(waitFor([&] { return s.reloaded(); }));
    s.expectBlack();
}

TEST(ReloadOnSave, TurnedOffNothingIsReadUntilItIsOnAgain) {
    Session s;
    QAction* reloadOnSave = s.run->form.menuActions().reloadOnSave;
    reloadOnSave->trigger();
    EXPECT_FALSE(reloadOnSave->isChecked());
    writeBytes(s.dir / "credits3.bmp", blackCredits());
    idle();
    s.expectUnchanged();
    reloadOnSave->trigger();
    ASSERT_TRUE(waitFor([&] { return s.reloaded(); })) << "the save made meanwhile is read";
    s.expectBlack();
}

// A credits image that was not there at the start is read once it is saved.
TEST(ReloadOnSave, AnImageSavedWhereNoneWasIsRead) {
    ScratchWorkingDir dir;
    MessageBoxAnswerer answerer;
    Started run;
    ASSERT_EQ(answerer.seen().size(), 1u);
    writeBytes(dir / "credits3.bmp", blackCredits());
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(dir / "tex"); }));
    EXPECT_TRUE(waitFor([&] { return readQBytes(dir / "tex") == QByteArray(128 * 256, 9); }));
    EXPECT_EQ(answerer.seen().size(), 1u) << "no box for a reading on save";
}

// A credits image named before it is saved is the image: the box says so, its save is read in
// its folder, and F5 reads it there; nothing is written anywhere else.
TEST(ReloadOnSave, AnImageNamedBeforeItIsSavedIsReadOnceSaved) {
    ScratchWorkingDir dir;
    std::filesystem::create_directory(dir / "art");
    DialogAnswers answers({pressOk});
    auto state = std::make_unique<GeneratorState>();
    TForm1 form(*state, startFolderOf({QStringLiteral("art/texture.bmp")}));
    ASSERT_EQ(answers.boxes().size(), 1u);
    EXPECT_TRUE(answers.boxes()[0].text.startsWith(QStringLiteral("\"texture.bmp\": No such file")))
        << answers.boxes()[0].text.toStdString();
    EXPECT_TRUE(answers.boxes()[0].informative.contains(QStringLiteral("texture.bmp")));
    writeBytes(dir / "art" / "texture.bmp", blackCredits());
    EXPECT_TRUE(waitFor([&] { return std::filesystem::exists(dir / "art" / "tex"); }));
    EXPECT_EQ(readQBytes(dir / "art" / "tex"), QByteArray(128 * 256, 9));
    EXPECT_EQ(namesIn(dir.scratch.path()), std::vector<std::string>{"art"});
    EXPECT_EQ(form.placeInUse().image, std::filesystem::path("art/texture.bmp"));
}

// Why a save did not read is read in full in the status bar at the window's designed size,
// without a tooltip, for a bitmap and a PNG cut short.
TEST(ReloadOnSave, WhyASaveDidNotReadIsShownInFull) {
    for (const bool png : {false, true}) {
        SCOPED_TRACE(png ? "PNG" : "bitmap");
        Session s;
        s.run->form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&s.run->form));
        const QByteArray whole = png ? qPngBytes(asymmetricCredits(64, 64)) : blackCredits();
        writeBytes(s.dir / "credits3.bmp", whole.left(whole.size() / 2));
        ASSERT_TRUE(waitFor([&] {
            return s.run->form.status().outcome().startsWith(QStringLiteral("Saved image not read"));
        }));
        QTest::qWait(50); // the bar laid out again
        const auto* outcome = s.run->form.statusBar()->findChild<QLabel*>(QStringLiteral("statusOutcome"));
        ASSERT_NE(outcome, nullptr);
        EXPECT_GE(outcome->contentsRect().width(),
                  outcome->fontMetrics().horizontalAdvance(outcome->text()))
            << outcome->text().toStdString() << " in " << outcome->width() << " of "
            << s.run->form.width();
        EXPECT_FALSE(outcome->text().contains(QStringLiteral("(in "))) << "the place says where";
    }
}
