// The artist's loop in the window: edit credits3.bmp, press F5, press "Generate"; open another
// one with Ctrl+O or from the box that says none could be read.
#include "QtPaths.h"
#include "StatusReport.h"
#include "child.h"
#include "credits_template.h"
#include "dialog_answers.h"
#include "window_support.h"

#include <QFileDialog>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTextDocument>
#include <QThreadPool>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// A credits image whose 64 sample points are all black: "tex" is all 9.
QByteArray blackCredits() {
    return qBitmapBytes(Picture{64, 64, std::vector<Rgb32>(64 * 64, 0xFF000000)});
}

QStringList linesOf(const TForm1& form) {
    return form.Memo1->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// What a start-up run in `folder` left: the three files, the state and the picture areas.
void expectStartedIn(const Started& run, const std::filesystem::path& folder,
                     const QByteArray& credits) {
    TableState expected;
    ScratchDir written;
    writeBytes(written / "credits3.bmp", credits);
    expected.credits = loadCreditsImage(written.path());
    buildTables(expected, written.path());
    for (const char* name : {"map", "mapodd", "tex"})
        EXPECT_EQ(readQBytes(folder / name), readQBytes(written / name)) << name;
    const std::filesystem::path working = run.form.folder().empty() ? "." : run.form.folder();
    EXPECT_TRUE(std::filesystem::equivalent(working, folder)) << working << " " << folder;
    EXPECT_EQ(run.state->tables.palette, expected.palette);
    EXPECT_EQ(run.state->frameCounter, 0);
    EXPECT_EQ(run.form.Image2->picture().width(), expected.credits.width);
    EXPECT_TRUE(run.form.Image3->picture().isNull());
}

} // namespace

TEST(ArtistLoop, CtrlOStartsAgainInTheChosenFolder) {
    ScratchWorkingDir dir;
    writeBytes(dir / "credits3.bmp", qBitmapBytes(asymmetricCredits(448, 320)));
    Started run;
    QTest::mouseClick(run.form.Button1, Qt::LeftButton);
    QTest::mouseClick(run.form.Button1, Qt::LeftButton);
    ScratchDir other;
    writeBytes(other / "credits3.bmp", blackCredits());

    // Cancel changes nothing.
    {
        DialogAnswers answers({cancel});
        pressKey(run.form, Qt::Key_O, Qt::ControlModifier);
        EXPECT_TRUE(answers.allUsed());
    }
    EXPECT_EQ(run.state->frameCounter, 2);
    EXPECT_FALSE(std::filesystem::exists(other / "map"));

    {
        DialogAnswers answers({choose(other / "credits3.bmp", dir.scratch.path())});
        pressKey(run.form, Qt::Key_O, Qt::ControlModifier);
        EXPECT_TRUE(answers.allUsed());
        EXPECT_TRUE(answers.boxes().empty());
    }
    expectStartedIn(run, other.path(), blackCredits());
    EXPECT_EQ(readQBytes(other / "tex"), QByteArray(128 * 256, 9));
    EXPECT_EQ(linesOf(run.form).size(), 2) << "Memo1 keeps its lines";
    QTest::mouseClick(run.form.Button1, Qt::LeftButton);
    EXPECT_EQ(linesOf(run.form).back(), QStringLiteral("v10=8, u10=1, v20=72, u20=160"));

    // A credits image of any name, a PNG here: the start-up reads it and writes beside it,
    // and F5 reads that same file again.
    ScratchDir art;
    const QByteArray png = qPngBytes(asymmetricCredits(448, 320));
    writeBytes(art / "texture.png", png);
    {
        DialogAnswers answers({choose(art / "texture.png", other.path())});
        pressKey(run.form, Qt::Key_O, Qt::ControlModifier);
        EXPECT_TRUE(answers.allUsed());
        EXPECT_TRUE(answers.boxes().empty());
    }
    expectStartedIn(run, art.path(), png);
    EXPECT_EQ(run.form.placeInUse().image, art / "texture.png");
    writeBytes(art / "texture.png", blackCredits()); // saved again, as a bitmap
    pressKey(run.form, Qt::Key_F5);
    expectStartedIn(run, art.path(), blackCredits());
    EXPECT_FALSE(std::filesystem::exists(art / "credits3.bmp"));
    QTest::mouseClick(run.form.Button1, Qt::LeftButton);
    EXPECT_EQ(run.state->frameCounter, 1);

    // A credits image that cannot be read: the same box as at start-up, and a usable window.
    ScratchDir broken;
    writeBytes(broken / "credits3.bmp", QByteArray("BM"));
    {
        DialogAnswers answers({choose(broken / "credits3.bmp", art.path()), pressOk});
        pressKey(run.form, Qt::Key_O, Qt::ControlModifier);
        EXPECT_TRUE(answers.allUsed());
        ASSERT_EQ(answers.boxes().size(), 1u);
        EXPECT_EQ(answers.boxes()[0].text.toStdString(),
                  "\"credits3.bmp\": Bitmap image is not valid: the header is cut short (in " +
                      broken.path().string() + ")");
    }
    EXPECT_TRUE(run.form.Image2->picture().isNull());
    EXPECT_EQ(run.state->tables.palette, Palette{});
    EXPECT_EQ(run.state->frameCounter, 0);
    QTest::mouseClick(run.form.Button1, Qt::LeftButton);
    EXPECT_EQ(run.form.Image3->picture().toImage().pixel(80, 32), qRgb(0, 0, 0));
}

TEST(ArtistLoop, F5ReadsTheSavedImageAgain) {
    ScratchWorkingDir dir;
    writeBytes(dir / "credits3.bmp", qBitmapBytes(asymmetricCredits(448, 320)));
    Started run;
    QTest::mouseClick(run.form.Button1, Qt::LeftButton);
    writeBytes(dir / "credits3.bmp", blackCredits()); // saved again from the paint program
    pressKey(run.form, Qt::Key_F5);
    expectStartedIn(run, dir.scratch.path(), blackCredits());
    EXPECT_EQ(linesOf(run.form).size(), 1);

    std::filesystem::remove(dir / "credits3.bmp");
    QTest::mouseClick(run.form.Button2, Qt::LeftButton);
    QTest::mouseClick(run.form.Button2, Qt::LeftButton);
    DialogAnswers answers({pressOk});
    pressKey(run.form, Qt::Key_F5);
    ASSERT_EQ(answers.boxes().size(), 1u);
    EXPECT_TRUE(run.form.Image2->picture().isNull());
    EXPECT_EQ(run.state->frameCounter, 0);
    EXPECT_EQ(readQBytes(dir / "tex"), QByteArray(128 * 256, 9)) << "no file written";
}

// When the credits image could not be read the box offers the way on; when a later step failed
// it does not.
TEST(ArtistLoop, StartUpBoxOffersToOpenACreditsImage) {
    ScratchWorkingDir dir; // no credits image
    ScratchDir art;
    writeBytes(art / "credits3.bmp", blackCredits());
    {
        DialogAnswers answers({pressOpen, choose(art / "credits3.bmp", dir.scratch.path())});
        Started run;
        EXPECT_TRUE(answers.allUsed());
        ASSERT_EQ(answers.boxes().size(), 1u);
        const auto& box = answers.boxes()[0];
        EXPECT_EQ(box.buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("&Open\u2026"),
                                            QStringLiteral("&New credits image\u2026")}));
        EXPECT_TRUE(box.informative.contains(QStringLiteral("F5")))
            << box.informative.toStdString();
        EXPECT_TRUE(box.informative.contains(QStringLiteral("Ctrl+O")));
        expectStartedIn(run, art.path(), blackCredits());
    }

    ScratchWorkingDir blocked;
    writeBytes(blocked / "credits3.bmp", blackCredits());
    std::filesystem::create_directory(blocked / "map");
    DialogAnswers plain({pressOk});
    Started failed;
    ASSERT_EQ(plain.boxes().size(), 1u);
    EXPECT_EQ(plain.boxes()[0].buttons, QStringList{QStringLiteral("OK")});
}

// The start-up box's New credits image... writes the image to draw in where the user says, and
// the window works on it at once: every texel a target colour.
TEST(ArtistLoop, StartUpBoxOffersANewCreditsImage) {
    ScratchWorkingDir dir; // no credits image
    DialogAnswers answers(
        {[](QWidget* modal) { pressButton(modal, QStringLiteral("&New credits image\u2026")); },
         saveAs(dir / "credits3.bmp")});
    Started run;
    EXPECT_TRUE(answers.allUsed());
    EXPECT_EQ(readBytes(dir / "credits3.bmp"), templateBitmapBytes());
    EXPECT_EQ(run.form.placeInUse().image.filename(), "credits3.bmp");
    EXPECT_EQ(run.form.status().textureCheck(), QStringLiteral("All 64 texels are target colours"));
}

// Lines that "Generate" writes carry no undo step: Ctrl+Z never takes them away, while what the
// user types after them can be undone.
TEST(ArtistLoop, GeneratedLinesCannotBeUndone) {
    ScratchWorkingDir dir;
    writeBytes(dir / "credits3.bmp", blackCredits());
    Started run;
    run.form.show();
    QPlainTextEdit* memo = run.form.Memo1;
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("note"));
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(run.form.Button1, Qt::LeftButton);
    EXPECT_FALSE(memo->document()->isUndoAvailable());
    const QString generated = memo->toPlainText();
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(memo->toPlainText(), generated);

    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, QStringLiteral(" typed"));
    EXPECT_EQ(memo->toPlainText(), generated + QStringLiteral(" typed"));
    EXPECT_FALSE(memo->isReadOnly());
    QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(memo->toPlainText(), generated);
}

namespace {

// The sample installed with invmap, in a data folder of its own, while it lives.
struct InstalledSample {
    InstalledSample() {
        std::filesystem::create_directory(shared / "invmap");
        writeBytes(file(), blackCredits());
        setEnvironment("XDG_DATA_DIRS", shared.path().c_str());
    }
    ~InstalledSample() {
        setEnvironment("XDG_DATA_DIRS", before.isNull() ? nullptr : before.constData());
    }
    InstalledSample(const InstalledSample&) = delete;
    InstalledSample& operator=(const InstalledSample&) = delete;
    std::filesystem::path file() const { return shared / "invmap" / "credits3.bmp"; }
    // Nothing but the sample was ever written there.
    void expectUntouched() const {
        EXPECT_EQ(namesIn(shared / "invmap"), std::vector<std::string>{"credits3.bmp"});
        EXPECT_EQ(readQBytes(file()), blackCredits());
    }
    QByteArray before = qgetenv("XDG_DATA_DIRS");
    ScratchDir shared;
};

void pressStartFromSample(QWidget* modal) {
    pressButton(modal, QStringLiteral("Start from the &sample\u2026"));
}
void pressChooseTablesFolder(QWidget* modal) {
    pressButton(modal, QStringLiteral("&Choose a folder for the tables\u2026"));
}
DialogAnswers::Answer pressStandard(QMessageBox::StandardButton which) {
    return [which](QWidget* modal) { qobject_cast<QMessageBox*>(modal)->button(which)->click(); };
}

} // namespace

// Where no credits image could be read, the box offers the sample: copied into a folder the
// user chooses, and the start-up runs there.
TEST(StartFromSample, TheStartUpBoxCopiesItIntoAChosenFolder) {
    const InstalledSample sample;
    ScratchWorkingDir dir; // no credits image
    ScratchDir mine;
    DialogAnswers answers({pressStartFromSample, chooseFolder(mine.path())});
    Started run;
    EXPECT_TRUE(answers.allUsed());
    ASSERT_EQ(answers.boxes().size(), 1u);
    EXPECT_EQ(answers.boxes()[0].buttons,
              (QStringList{QStringLiteral("OK"), QStringLiteral("&Open\u2026"),
                           QStringLiteral("&New credits image\u2026"),
                           QStringLiteral("Start from the &sample\u2026")}));
    expectStartedIn(run, mine.path(), blackCredits());
    EXPECT_EQ(readQBytes(mine / "credits3.bmp"), blackCredits());
    EXPECT_EQ(run.form.placeInUse().image, mine / "credits3.bmp");
    sample.expectUntouched();
}

// A credits image already in the chosen folder is replaced only when the user says so.
TEST(StartFromSample, AsksBeforeReplacingACreditsImage) {
    const InstalledSample sample;
    ScratchWorkingDir dir;
    writeBytes(dir / "credits3.bmp", qBitmapBytes(asymmetricCredits(448, 320)));
    Started run;
    QTest::mouseClick(run.form.Button1, Qt::LeftButton);
    ScratchDir mine;
    const QByteArray own = qBitmapBytes(asymmetricCredits(64, 64));
    writeBytes(mine / "credits3.bmp", own);
    {
        DialogAnswers answers({chooseFolder(mine.path()), pressStandard(QMessageBox::No)});
        run.form.menuActions()[MenuCommand::StartSample]->trigger();
        EXPECT_TRUE(answers.allUsed());
        ASSERT_EQ(answers.boxes().size(), 1u);
        EXPECT_TRUE(answers.boxes()[0].text.contains(qPath(mine)));
    }
    EXPECT_EQ(readQBytes(mine / "credits3.bmp"), own);
    EXPECT_FALSE(std::filesystem::exists(mine / "map"));
    EXPECT_EQ(run.state->frameCounter, 1) << "nothing changed";
    {
        DialogAnswers answers({chooseFolder(mine.path()), pressStandard(QMessageBox::Yes)});
        run.form.menuActions()[MenuCommand::StartSample]->trigger();
        EXPECT_TRUE(answers.allUsed());
    }
    expectStartedIn(run, mine.path(), blackCredits());
    sample.expectUntouched();
}

// Started from the sample in the sample's own folder: nothing to replace, so no question; the
// sample is read where it is, and the box offers a folder for the tables.
TEST(StartFromSample, IntoTheSamplesOwnFolderAsksNothing) {
    const InstalledSample sample;
    ScratchWorkingDir dir;
    writeBytes(dir / "credits3.bmp", qBitmapBytes(asymmetricCredits(448, 320)));
    Started run;
    {
        DialogAnswers answers({chooseFolder(sample.file().parent_path()), pressOk});
        run.form.menuActions()[MenuCommand::StartSample]->trigger();
        EXPECT_TRUE(answers.allUsed());
        ASSERT_EQ(answers.boxes().size(), 1u) << "no question before the start-up's box";
        EXPECT_EQ(answers.boxes()[0].buttons,
                  (QStringList{QStringLiteral("OK"), QStringLiteral("Start from the &sample\u2026"),
                               QStringLiteral("&Choose a folder for the tables\u2026")}));
    }
    sample.expectUntouched();
    EXPECT_EQ(run.form.placeInUse().image, sample.file());
}

// Started with no image named in the sample's own folder, as from a file manager there: the
// sample is read where it is, and nothing is written beside it.
TEST(StartFromSample, StartedInTheSamplesFolderWritesNothingThere) {
    const InstalledSample sample;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(qtPath(sample.file().parent_path())));
    {
        DialogAnswers answers({pressOk});
        Started run;
        EXPECT_TRUE(answers.allUsed());
        ASSERT_EQ(answers.boxes().size(), 1u);
        EXPECT_EQ(answers.boxes()[0].text,
                  QStringLiteral("\"map\": Not written in the folder of invmap's sample"));
        EXPECT_FALSE(run.form.Image2->picture().isNull()) << "the sample is read";
    }
    QDir::setCurrent(previous);
    sample.expectUntouched();
}

// The sample opened where it is installed is read from there, but its folder is invmap's: the
// box offers to start from the sample or a folder for the tables, and F5 goes on writing there.
TEST(StartFromSample, TheSamplesOwnFolderIsNeverWritten) {
    const InstalledSample sample;
    ScratchWorkingDir dir;
    writeBytes(dir / "credits3.bmp", qBitmapBytes(asymmetricCredits(448, 320)));
    Started run;
    {
        DialogAnswers answers({choose(sample.file(), dir.scratch.path()), pressOk});
        pressKey(run.form, Qt::Key_O, Qt::ControlModifier);
        EXPECT_TRUE(answers.allUsed());
        ASSERT_EQ(answers.boxes().size(), 1u);
        EXPECT_EQ(answers.boxes()[0].buttons,
                  (QStringList{QStringLiteral("OK"), QStringLiteral("Start from the &sample\u2026"),
                               QStringLiteral("&Choose a folder for the tables\u2026")}));
    }
    sample.expectUntouched();
    EXPECT_EQ(run.form.status().outcome(),
              QStringLiteral("\"map\": Not written in the folder of invmap's sample"));
    EXPECT_EQ(run.state->tables.palette, Palette{}) << "the sample read, all black";
    EXPECT_FALSE(run.form.Image2->picture().isNull());

    ScratchDir tables;
    {
        DialogAnswers answers({pressChooseTablesFolder, chooseFolder(tables.path())});
        pressKey(run.form, Qt::Key_F5);
        EXPECT_TRUE(answers.allUsed());
    }
    EXPECT_EQ(readQBytes(tables / "tex"), QByteArray(128 * 256, 9));
    EXPECT_EQ(run.form.placeInUse().image, sample.file());
    EXPECT_TRUE(run.form.status().place().endsWith(QStringLiteral(", tables in ") + qPath(tables)))
        << run.form.status().place().toStdString();
    std::filesystem::remove(tables / "tex");
    {
        DialogAnswers none({});
        pressKey(run.form, Qt::Key_F5);
    }
    EXPECT_EQ(readQBytes(tables / "tex"), QByteArray(128 * 256, 9)) << "F5 writes there too";
    sample.expectUntouched();
}

// Tables that cannot be written beside their image, for want of permission: the box offers a
// folder for them, and F5 reads the image from where it is and writes there. Run as an
// unprivileged user, so that the permission holds when the tests run as root.
TEST(TablesFolder, AnUnwritableFolderOffersAnother) {
    ScratchDir art, tables;
    writeBytes(art / "credits3.bmp", blackCredits());
    std::filesystem::permissions(art.path(), std::filesystem::perms::owner_read |
                                                 std::filesystem::perms::owner_exec);
    giveToUnprivileged(art.path());
    giveToUnprivileged(tables.path());
    // The child has only the thread that forks it: the pool's idle threads, which file dialogs
    // left, must be gone first, or the child would wait on them.
    QThreadPool::globalInstance()->waitForDone();
    const ChildOutcome outcome = inChild(
        [&] {
            std::string seen;
            {
                std::filesystem::current_path(art.path()); // the child's own

                DialogAnswers answers({pressChooseTablesFolder, chooseFolder(tables.path())});
                Started run;
                for (const auto& box : answers.boxes())
                    seen += box.text.toStdString() + "|";
                const QByteArray black(128 * 256, 9);
                seen += readQBytes(tables / "tex") == black ? "written|" : "";
                writeBytes(tables / "tex", QByteArray("old"));
                run.form.menuActions()[MenuCommand::Reload]->trigger();
                seen += readQBytes(tables / "tex") == black ? "F5 wrote" : "";
            }
            return seen;
        },
        std::chrono::seconds(30), true);
    std::filesystem::permissions(art.path(), std::filesystem::perms::owner_all);
    ASSERT_TRUE(outcome.finished) << outcome.result;
    EXPECT_EQ(outcome.result, "\"map\": Permission denied|written|F5 wrote");
    EXPECT_EQ(namesIn(art.path()), std::vector<std::string>{"credits3.bmp"});
}
