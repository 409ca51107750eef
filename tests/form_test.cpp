/*
 * Clicks the two buttons of a started window and checks the log, the picture and the shared state
 * afterwards. Button1 draws the frame of the present counter and logs its offsets before the
 * counter advances; Button2 advances the counter alone. Expected pictures are rendered from the
 * window's own tables and palette, so the tests show that the right frame reaches the window, not
 * that the renderer is right.
 */
#include "window_support.h"

#include <QFontInfo>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <limits>

using namespace testing_support;

namespace {

// A started window over the asymmetric credits image, in its own working directory.
struct Window {
    Window() {
        // The image must be on disk before Started is built; holding run by pointer lets its
        // construction wait for that.
        writeBytes(dir / "credits3.bmp", bitmapBytes(asymmetricCredits(448, 320)));
        run = std::make_unique<Started>();
    }
    void generate() { QTest::mouseClick(run->form.Button1, Qt::LeftButton); }
    void test() { QTest::mouseClick(run->form.Button2, Qt::LeftButton); }
    QStringList lines() const {
        const QString text = run->form.Memo1->toPlainText();
        // Splitting an empty string would give one empty line, so an empty log is handled apart.
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }
    QImage shown() const { return run->form.Image3->pixmap().toImage(); }
    QImage expectedFrame(std::int32_t counter) const {
        // QImage equality compares formats too, so both sides are brought to RGB32.
        return renderFrame(run->state->tables.inversion, run->state->tables.palette, counter)
            .convertToFormat(QImage::Format_RGB32);
    }
    // Declared before run and so destroyed after it: the window is gone before its directory is.
    ScratchWorkingDir dir;
    std::unique_ptr<Started> run;
};

} // namespace

TEST(Generate, LogsTheOffsetsAndShowsTheFrame) {
    Window w;
    EXPECT_TRUE(w.run->form.Image3->pixmap().isNull());
    w.generate();
    EXPECT_EQ(w.lines(), QStringList{"v10=8, u10=1, v20=72, u20=160"});
    EXPECT_EQ(w.shown().convertToFormat(QImage::Format_RGB32), w.expectedFrame(0));
    EXPECT_EQ(w.run->state->framePicture.convertToFormat(QImage::Format_RGB32), w.expectedFrame(0));
    EXPECT_EQ(w.run->state->frameCounter, 1);

    // "Test" only advances the counter: no line, the same picture.
    const QImage before = w.shown();
    for (int i = 0; i < 23; ++i)
        w.test();
    EXPECT_EQ(w.lines().size(), 1);
    EXPECT_EQ(w.shown(), before);
    EXPECT_EQ(w.run->state->frameCounter, 24);

    w.generate();
    EXPECT_EQ(w.lines(),
              (QStringList{"v10=8, u10=1, v20=72, u20=160", "v10=71, u10=21, v20=135, u20=180"}));
    EXPECT_EQ(w.shown().convertToFormat(QImage::Format_RGB32), w.expectedFrame(24));
}

TEST(Generate, CounterWrapsFromTheLargestToTheSmallest) {
    Window w;
    w.run->state->frameCounter = std::numeric_limits<std::int32_t>::max();
    w.generate();
    EXPECT_EQ(w.run->state->frameCounter, std::numeric_limits<std::int32_t>::min());
    w.generate();
    EXPECT_EQ(w.lines(),
              (QStringList{"v10=18, u10=9, v20=82, u20=168", "v10=22, u10=8, v20=86, u20=167"}));
    EXPECT_EQ(w.shown().convertToFormat(QImage::Format_RGB32),
              w.expectedFrame(std::numeric_limits<std::int32_t>::min()));
}

TEST(Generate, AfterAFailedStartUpDrawsBlackAndStillLogs) {
    ScratchWorkingDir dir; // no credits image
    // Must exist before Started, because the message appears during start-up itself.
    MessageBoxAnswerer answerer;
    Started run;
    ASSERT_EQ(answerer.seen().size(), 1u);
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(run.form.Button1, Qt::LeftButton);
    QImage black(160, 65, QImage::Format_RGB32);
    black.fill(Qt::black);
    EXPECT_EQ(run.form.Image3->pixmap().toImage().convertToFormat(QImage::Format_RGB32), black);
    // Three logged lines have two breaks between them; the offsets depend on the counter alone, so
    // missing tables do not stop the log.
    EXPECT_EQ(run.form.Memo1->toPlainText().count(QLatin1Char('\n')), 2);
    EXPECT_EQ(answerer.seen().size(), 1u);
}
