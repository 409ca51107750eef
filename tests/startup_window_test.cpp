/*
 * Starts the application's window in a scratch working directory, with good input or with a
 * planted fault, and checks what the start-up sequence left behind. Most tests place a credits
 * file, set up a MessageBoxAnswerer to record the message boxes, and then construct Started, which
 * runs the sequence. After that they inspect the boxes, the form's images and the computed tables.
 * One test launches the real program instead and compares its files with those of buildTables.
 */
#include "filesize_limit.h"
#include "window_support.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// The start-up looks for this name in the working directory, so the file has to be in place before
// Started is constructed or the program is launched.
void placeCredits(const ScratchWorkingDir& dir, const QByteArray& bytes) {
    writeBytes(dir / "credits3.bmp", bytes);
}

} // namespace

TEST(StartupWindow, RunsTheWholeSequenceBeforeTheWindowIsShown) {
    ScratchWorkingDir dir;
    placeCredits(dir, bitmapBytes(asymmetricCredits(448, 320)));
    MessageBoxAnswerer answerer;
    Started run;
    EXPECT_TRUE(answerer.seen().empty());
    EXPECT_FALSE(run.form.isVisible());
    EXPECT_EQ(run.form.Image2->picture().size(), QSize(448, 320));
    // Pixel (8, 0) is texel i = 0, j = 1, which has ink 3, 0xAAAAFF. That value holds red in its
    // low byte, so as a QRgb it reads 0xFFFFAAAA.
    EXPECT_EQ(run.form.Image2->picture().toImage().pixel(8, 0), 0xFFFFAAAAu)
        << "the picture shows the credits' pixels";
    // The codes are derived after "mapodd" is written, so a 1 here shows that the sequence got
    // that far.
    EXPECT_EQ(run.state->tables.codes[0][0], 1);
    EXPECT_EQ(run.state->frameCounter, 0);
    EXPECT_EQ(readBytes(dir / "map").size(), 144 * 224);
    EXPECT_EQ(readBytes(dir / "mapodd").size(), 144 * 112);
    EXPECT_EQ(readBytes(dir / "tex").size(), 128 * 256);
}

// A failed start-up is reported once, in a stop box with the error's text, and the window
// still opens over whatever the sequence had reached.
TEST(StartupWindow, FailuresAreReportedAndTheWindowStillOpens) {
    const struct {
        const char* name;
        QByteArray credits;  // empty: no credits file at all
        const char* blocked; // a directory takes this file's name
        // "@" stands for the scratch directory, whose path is known only once the case runs.
        const char* text;
        // The image is loaded before the tables are computed, and both come before the first
        // write, so a blocked "map" leaves both in place.
        bool imageShown, tablesComputed;
    } cases[] = {
        {"missing image",
         {},
         nullptr,
         "\"credits3.bmp\": No such file or directory (in @)",
         false,
         false},
        {"invalid image", "not a bitmap", nullptr,
         "\"credits3.bmp\": Bitmap image is not valid (in @)", false, false},
        {"map not creatable", bitmapBytes(asymmetricCredits()), "map", "\"map\": Is a directory",
         true, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ScratchWorkingDir dir;
        if (!k.credits.isEmpty())
            placeCredits(dir, k.credits);
        if (k.blocked)
            std::filesystem::create_directory(dir / k.blocked);
        MessageBoxAnswerer answerer;
        Started run;

        // Must hold before front() is called, which is undefined on an empty container.
        ASSERT_EQ(answerer.seen().size(), 1u);
        const SeenBox& box = answerer.seen().front();
        QString expected = QString::fromUtf8(k.text);
        expected.replace(QLatin1Char('@'), dir.scratch.dir.path());
        EXPECT_EQ(box.text, expected);
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        EXPECT_EQ(box.buttons, QMessageBox::Ok);
        EXPECT_EQ(box.title, QStringLiteral("invmap"));
        EXPECT_EQ(run.form.Image2->picture().isNull(), !k.imageShown);
        EXPECT_EQ(mapByte(run.state->tables.inversion, 0, 0), k.tablesComputed ? 20 : 0);
        // No case gets past "map", so the codes stay at zero in all of them.
        EXPECT_EQ(run.state->tables.codes[0][0], 0);
        // Each name is either the directory planted by the case or absent: a failed start-up
        // leaves no table file here.
        for (const char* name : {"map", "mapodd", "tex"})
            EXPECT_TRUE(std::filesystem::is_directory(dir / name) ||
                        !std::filesystem::exists(dir / name))
                << name;

        run.form.show();
        EXPECT_TRUE(run.form.isVisible());
    }
}

// The real program, started offscreen in a directory holding a credits image, writes the
// same three files as the table code does in-process.
TEST(StartupWindow, RealProgramWritesTheThreeFiles) {
    ScratchWorkingDir dir;
    placeCredits(dir, bitmapBytes(asymmetricCredits(448, 320)));
    QProcess program;
    program.setWorkingDirectory(dir.scratch.dir.path());
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    // The rest of the environment is inherited; just the platform plugin is replaced, so that no
    // display is needed.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(INVMAP_BINARY), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    QElapsedTimer waited;
    waited.start();
    // "tex" is written last, so its full size of 32768 bytes means that the other two are done.
    // After 20 seconds the loop gives up, and the checks below then report what is missing.
    while (!(std::filesystem::exists(dir / "tex") &&
             std::filesystem::file_size(dir / "tex") == 128 * 256) &&
           waited.elapsed() < 20000)
        QThread::msleep(10);
    QThread::msleep(50); // let the last close finish
    EXPECT_EQ(program.state(), QProcess::Running) << "the window should stay open";
    // The program keeps its window open and would not end by itself.
    program.kill();
    program.waitForFinished();

    ScratchDir expected;
    TableState state;
    // Must be the same 448 x 320 picture that was placed for the program, or the comparison means
    // nothing.
    state.credits = bitmapOf(asymmetricCredits(448, 320));
    buildTables(state, expected.path());
    for (const char* name : {"map", "mapodd", "tex"})
        EXPECT_EQ(readBytes(dir / name), readBytes(expected / name)) << name;
}

// A write that fails part-way is reported with the file's name; the window then draws the
// normal effect, since the tables were computed before the first write.
TEST(StartupWindow, WriteFaultsLeaveAWorkingWindow) {
    const struct {
        const char* name;
        // 128 * 256 - 1 = 32767 leaves room for "map" with 32256 bytes and for "mapodd", and falls
        // one byte short for "tex".
        rlim_t limit;
        const char* blocked;
        const char* text;
    } cases[] = {
        {"map cut at 4096", 4096, nullptr, "\"map\": File too large"},
        {"tex cut at its last byte", 128 * 256 - 1, nullptr, "\"tex\": File too large"},
        {"mapodd taken by a directory", RLIM_INFINITY, "mapodd", "\"mapodd\": Is a directory"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ScratchWorkingDir dir;
        placeCredits(dir, bitmapBytes(asymmetricCredits()));
        if (k.blocked)
            std::filesystem::create_directory(dir / k.blocked);
        MessageBoxAnswerer answerer;
        // Held by pointer so that it can be constructed inside the limited block and still be used
        // after it.
        std::unique_ptr<Started> run;
        {
            FileSizeLimit limit(k.limit);
            run = std::make_unique<Started>();
        }
        ASSERT_EQ(answerer.seen().size(), 1u);
        EXPECT_EQ(answerer.seen().front().text.toStdString(), k.text);
        QTest::mouseClick(run->form.Button1, Qt::LeftButton);
        // Both sides are converted to one pixel format, so the comparison is about colours and not
        // about how each image is stored.
        EXPECT_EQ(
            run->form.Image3->picture().toImage().convertToFormat(QImage::Format_RGB32),
            framePicture(renderFrame(run->state->tables.inversion, run->state->tables.palette, 0))
                .convertToFormat(QImage::Format_RGB32));
    }
}

TEST(StartupWindow, VanishedWorkingDirectory) {
    auto dir = std::make_unique<ScratchWorkingDir>();
    placeCredits(*dir, bitmapBytes(asymmetricCredits()));
    // The directory is removed while it is still the working directory, so the message has no path
    // to show and falls back to a general phrase.
    std::filesystem::remove_all(dir->scratch.path());
    MessageBoxAnswerer answerer;
    Started run;
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen().front().text.toStdString(),
              "\"credits3.bmp\": No such file or directory (in the working directory)");
    // With neither image nor tables loaded, the button must still respond and fill in Memo1.
    QTest::mouseClick(run.form.Button1, Qt::LeftButton);
    EXPECT_EQ(run.form.Memo1->toPlainText(), QStringLiteral("v10=8, u10=1, v20=72, u20=160"));
}
