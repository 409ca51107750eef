// Reload on save: the credits image saved again is read by itself once it has been quiet for a
// moment, as F5 reads it; a save that does not read changes nothing and says why in the status
// bar, never in a box.
#include "CreditsWatcher.h"
#include "StatusReport.h"
#include "dialog_answers.h"
#include "window_support.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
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

Palette blackPalette() {
    return {};
}

Palette whitePalette() {
    Palette white;
    for (auto& row : white)
        row.fill(0xFFFFFF);
    return white;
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
    // Whether the black image saved over the original has been read.
    bool reloaded() const { return run->state->tables.palette == blackPalette(); }
    // What a save that did not read leaves: the tables, files and frame as they were.
    void expectUnchanged() const {
        EXPECT_EQ(run->state->frameCounter, 2);
        EXPECT_EQ(readQBytes(dir / "tex"), tex);
        EXPECT_FALSE(run->form.Image3->picture().isNull());
        EXPECT_EQ(run->state->tables.palette, paletteOf(asymmetricCredits(448, 320)));
    }
    // The black image read as the artist expects: its tables written, the frame counter and the
    // offsets lines kept, and the frame shown (of the last "Generate", at counter - 1) drawn
    // again in black.
    void expectBlack(std::int32_t counter = 2, int lines = 2) const {
        EXPECT_EQ(readQBytes(dir / "tex"), QByteArray(128 * 256, 9));
        EXPECT_EQ(run->state->frameCounter, counter);
        EXPECT_EQ(run->form.Memo1->toPlainText().count(QLatin1Char('\n')), lines - 1)
            << "lines kept";
        EXPECT_EQ(run->form.Image3->picture().toImage().convertToFormat(QImage::Format_RGB32),
                  expectedImage(renderFrame(run->state->frameTables, blackPalette(), counter - 1)));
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
    // Its own tables written beside it start no second reading, which would write them again.
    std::filesystem::remove(s.dir / "tex");
    idle();
    EXPECT_FALSE(std::filesystem::exists(s.dir / "tex"));
}

// A file cut short, as a save caught half way: nothing changes, the status bar says why, and the
// next save is read.
// The save is read only once quiet for the quiet time, never sooner: an editor may still be
// writing. A timer never ends more than 5 % early, and starts only when the save is seen.
TEST(ReloadOnSave, NoSaveIsReadBeforeTheQuietTime) {
    EXPECT_EQ(CreditsWatcher::QuietTime, std::chrono::milliseconds(300));
    Session s;
    QElapsedTimer sinceSave;
    writeBytes(s.dir / "credits3.bmp", blackCredits());
    sinceSave.start();
    EXPECT_FALSE(waitFor([&] { return s.reloaded(); }, 250));
    EXPECT_GE(sinceSave.elapsed(), 250);
    ASSERT_TRUE(waitFor([&] { return s.reloaded(); }));
    s.expectBlack();
}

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
        EXPECT_FALSE(s.reloaded()) << "read before the save ended, at part " << part;
        EXPECT_EQ(s.run->form.status().outcome(), QStringLiteral("map, mapodd and tex written"))
            << "part " << part << " was read";
    }
    ASSERT_TRUE(waitFor([&] { return s.reloaded(); }));
    s.expectBlack();
}

TEST(ReloadOnSave, TurnedOffNothingIsReadUntilItIsOnAgain) {
    Session s;
    QAction* reloadOnSave = s.run->form.menuActions()[MenuCommand::ReloadOnSave];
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
            return s.run->form.status().outcome().startsWith(
                QStringLiteral("Saved image not read"));
        }));
        QTest::qWait(50); // the bar laid out again
        const auto* outcome =
            s.run->form.statusBar()->findChild<QLabel*>(QStringLiteral("statusOutcome"));
        ASSERT_NE(outcome, nullptr);
        EXPECT_GE(outcome->contentsRect().width(),
                  outcome->fontMetrics().horizontalAdvance(outcome->text()))
            << outcome->text().toStdString() << " in " << outcome->width() << " of "
            << s.run->form.width();
        EXPECT_FALSE(outcome->text().contains(QStringLiteral("(in "))) << "the place says where";
    }
}

// Saves in place of the same size (a few texels changed) are read, also after an editor saved
// by renaming a new file over the image; another file written beside it reads nothing again.
TEST(ReloadOnSave, EveryKindOfSaveAndNoOtherFile) {
    Session s;
    const QByteArray white = qBitmapBytes(Picture{64, 64, std::vector<Rgb32>(64 * 64, 0xFFFFFFFF)});
    ASSERT_EQ(white.size(), blackCredits().size());
    writeBytes(s.dir / "credits3.bmp.new", blackCredits());
    std::filesystem::rename(s.dir / "credits3.bmp.new", s.dir / "credits3.bmp");
    ASSERT_TRUE(waitFor([&] { return s.reloaded(); }));
    for (const QByteArray& bytes : {white, blackCredits()}) {
        writeBytes(s.dir / "credits3.bmp", bytes); // in place, the size kept
        const Palette read = bytes == white ? whitePalette() : blackPalette();
        ASSERT_TRUE(waitFor([&] { return s.run->state->tables.palette == read; }));
        EXPECT_EQ(readQBytes(s.dir / "tex"), QByteArray(128 * 256, bytes == white ? 45 : 9));
    }
    std::filesystem::remove(s.dir / "tex");
    writeBytes(s.dir / "notes.txt", QByteArray("beside it"));
    idle();
    EXPECT_FALSE(std::filesystem::exists(s.dir / "tex")) << "nothing read again";
}

// Neighbours that change all the time (a build, an emulator's screenshots) delay no save.
TEST(ReloadOnSave, NeighboursChangingAllTheTimeDelayNoSave) {
    Session s;
    QTimer noise;
    int shots = 0;
    QObject::connect(&noise, &QTimer::timeout, [&] { // a new file each time: the folder changes
        writeBytes(s.dir / ("shot-" + std::to_string(++shots) + ".png").c_str(),
                   QByteArray("shot"));
    });
    noise.start(50);
    QTest::qWait(200);
    writeBytes(s.dir / "credits3.bmp", blackCredits());
    ASSERT_TRUE(waitFor([&] { return s.reloaded(); }, 4000)) << shots << " screenshots meanwhile";
    EXPECT_TRUE(noise.isActive());
    s.expectBlack();
}

// A folder deleted and made again, as a clean step or a branch switch does, is watched again.
TEST(ReloadOnSave, AFolderMadeAgainIsWatchedAgain) {
    ScratchWorkingDir dir;
    std::filesystem::create_directory(dir / "art");
    writeBytes(dir / "art" / "credits3.bmp", qBitmapBytes(asymmetricCredits(448, 320)));
    auto state = std::make_unique<GeneratorState>();
    TForm1 form(*state, startFolderOf({QStringLiteral("art")}));
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    std::filesystem::remove_all(dir / "art");
    QTest::qWait(700);
    std::filesystem::create_directory(dir / "art");
    writeBytes(dir / "art" / "credits3.bmp", blackCredits());
    ASSERT_TRUE(waitFor([&] { return state->tables.palette == blackPalette(); }, 5000));
    EXPECT_EQ(readQBytes(dir / "art" / "tex"), QByteArray(128 * 256, 9));
}

// Where the system can watch no more files, the image is looked at once a second instead, and
// the status bar says so.
TEST(ReloadOnSave, WithoutWatchesTheImageIsPolled) {
    Session s;
    s.run->form.creditsWatcher()->setWatchAdder([](QFileSystemWatcher&, const QString&) {
        return false; // as inotify says once the user's watches are used up
    });
    pressKey(s.run->form, Qt::Key_F5); // watched anew
    EXPECT_TRUE(s.run->form.creditsWatcher()->isPolling());
    EXPECT_TRUE(s.run->form.status().place().endsWith(QString::fromUtf8(PollingNote)))
        << s.run->form.status().place().toStdString();
    QTest::mouseClick(s.run->form.Button1, Qt::LeftButton);
    writeBytes(s.dir / "credits3.bmp", blackCredits());
    ASSERT_TRUE(waitFor([&] { return s.reloaded(); }, 5000));
    s.expectBlack(1, 3); // F5 started the counter again
    s.run->form.creditsWatcher()->setWatchAdder(
        [](QFileSystemWatcher& watcher, const QString& path) { return watcher.addPath(path); });
    pressKey(s.run->form, Qt::Key_F5);
    EXPECT_FALSE(s.run->form.status().place().contains(QString::fromUtf8(PollingNote)));
}

// Once the image's name leads to another file (a link pointed elsewhere), saves in place of
// that file are read.
TEST(ReloadOnSave, ANameThatLeadsElsewhereIsWatchedAnew) {
    ScratchWorkingDir dir;
    writeBytes(dir / "a.bmp", qBitmapBytes(asymmetricCredits(448, 320)));
    writeBytes(dir / "b.bmp", blackCredits());
    std::filesystem::create_symlink("a.bmp", dir / "credits3.bmp");
    Started run;
    QTest::mouseClick(run.form.Button1, Qt::LeftButton);
    std::filesystem::create_symlink("b.bmp", dir / "link.new");
    std::filesystem::rename(dir / "link.new", dir / "credits3.bmp");
    ASSERT_TRUE(waitFor([&] { return run.state->tables.palette == blackPalette(); }));
    EXPECT_EQ(readQBytes(dir / "tex"), QByteArray(128 * 256, 9));
    QTest::mouseClick(run.form.Button1, Qt::LeftButton);
    writeBytes(dir / "b.bmp",
               qBitmapBytes(Picture{64, 64, std::vector<Rgb32>(64 * 64, 0xFFFFFFFF)}));
    ASSERT_TRUE(waitFor([&] { return run.state->tables.palette == whitePalette(); }, 5000));
    EXPECT_EQ(readQBytes(dir / "tex"), QByteArray(128 * 256, 45));
}

// A new file renamed over the image is watched under the image's name again, by the system and
// not by the once-a-second look alone.
TEST(ReloadOnSave, AFileRenamedOverTheImageIsWatchedUnderItsName) {
    Session s;
    QStringList added;
    s.run->form.creditsWatcher()->setWatchAdder(
        [&added](QFileSystemWatcher& watcher, const QString& path) {
            added << path;
            return watcher.addPath(path);
        });
    writeBytes(s.dir / ".credits3.bmp.new", blackCredits());
    std::filesystem::rename(s.dir / ".credits3.bmp.new", s.dir / "credits3.bmp");
    ASSERT_TRUE(waitFor([&] { return s.reloaded(); }));
    const auto image = [](const QString& path) {
        return path == QLatin1String("credits3.bmp") ||
               path.endsWith(QLatin1String("/credits3.bmp"));
    };
    EXPECT_TRUE(std::any_of(added.begin(), added.end(), image)) << added.join(' ').toStdString();
}

// A save read by itself is taken as read: reload on save turned off and on again, and later
// events in the folder, read it no second time (which would write the tables again).
TEST(ReloadOnSave, ASaveReadByItselfIsTakenAsRead) {
    Session s;
    writeBytes(s.dir / "credits3.bmp", blackCredits());
    ASSERT_TRUE(waitFor([&] { return s.reloaded(); }));
    std::filesystem::remove(s.dir / "tex");
    QAction* reloadOnSave = s.run->form.menuActions()[MenuCommand::ReloadOnSave];
    reloadOnSave->trigger();
    reloadOnSave->trigger();
    ASSERT_TRUE(reloadOnSave->isChecked());
    writeBytes(s.dir / "notes.txt", QByteArray("beside it"));
    idle();
    EXPECT_FALSE(std::filesystem::exists(s.dir / "tex")) << "read a second time";
}
