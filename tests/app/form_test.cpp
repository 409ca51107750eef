/*
 * Drives the application's main window with simulated clicks and keys, then compares what the
 * controls show with the program's state. Many tests start from a helper that writes the credits
 * image into a scratch directory and then starts the program. A click on Button1 appends an
 * offsets line to Memo1, draws a frame in Image3 and raises the frame counter, while Button2
 * raises the counter alone. The image has to be on disk before the start, except where a failed
 * start is the subject, and an object that answers dialogs has to exist before the step that opens
 * one.
 */
#include "StatusReport.h"
#include "dialog_answers.h"
#include "reference_frame.h"
#include "window_support.h"

#include <QClipboard>
#include <QFontInfo>
#include <QMenuBar>
#include <QMimeData>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>
#include <limits>

using namespace testing_support;

namespace {

// A started window over the asymmetric credits image, in its own working directory.
struct Window {
    // The image is written before Started is constructed, because the start-up reads it from the
    // working directory.
    Window() {
        writeBytes(dir / "credits3.bmp", qBitmapBytes(asymmetricCredits(448, 320)));
        run = std::make_unique<Started>();
    }
    void generate() { QTest::mouseClick(run->form.Button1, Qt::LeftButton); }
    void test() { QTest::mouseClick(run->form.Button2, Qt::LeftButton); }
    // Splitting an empty string would give a list holding one empty string, so an empty memo is
    // handled apart to count as zero lines.
    QStringList lines() const {
        const QString text = run->form.Memo1->toPlainText();
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }
    QImage shown() const { return run->form.Image3->picture().toImage(); }
    Frame renderedFrame(std::int32_t counter) const {
        return renderFrame(run->state->tables.inversion, run->state->tables.palette, counter);
    }
    // The expected picture comes from referenceFrame, not from renderFrame, but both take the
    // tables of the running program. A wrong table would therefore go unnoticed in these
    // comparisons.
    QImage expectedFrame(std::int32_t counter) const {
        return expectedImage(
            referenceFrame(run->state->tables.inversion, run->state->tables.palette, counter));
    }
    // Members are built in this order and destroyed in reverse: the directory exists before the
    // program starts and outlives it. The pointer lets the start wait until the constructor body
    // has written the image.
    ScratchWorkingDir dir;
    std::unique_ptr<Started> run;
};

} // namespace

TEST(Generate, LogsTheOffsetsAndShowsTheFrame) {
    Window w;
    EXPECT_TRUE(w.run->form.Image3->picture().isNull());
    w.generate();
    EXPECT_EQ(w.lines(), QStringList{"v10=8, u10=1, v20=72, u20=160"});
    // QImage comparison also compares the pixel format, so the shown picture is first brought to
    // RGB32, as the other comparisons with a built image do.
    EXPECT_EQ(w.shown().convertToFormat(QImage::Format_RGB32), w.expectedFrame(0));
    ASSERT_TRUE(w.run->state->framePicture);
    EXPECT_EQ(*w.run->state->framePicture, w.renderedFrame(0));
    // The frame is drawn with the counter's old value, here 0, and the counter moves on
    // afterwards.
    EXPECT_EQ(w.run->state->frameCounter, 1);

    // "Test" only advances the counter: no line, the same picture.
    const QImage before = w.shown();
    // The first click left the counter at 1, so 23 more steps make it 24, the value the next frame
    // is drawn with.
    for (int i = 0; i < 23; ++i)
        w.test();
    EXPECT_EQ(w.lines().size(), 1);
    EXPECT_EQ(w.shown(), before);
    EXPECT_EQ(w.run->state->frameCounter, 24);

    w.generate();
    // In both lines v20 is v10 + 64 and u20 is u10 + 159, the last row and column of a frame 65
    // high and 160 wide: 71 + 64 = 135 and 21 + 159 = 180.
    EXPECT_EQ(w.lines(),
              (QStringList{"v10=8, u10=1, v20=72, u20=160", "v10=71, u10=21, v20=135, u20=180"}));
    EXPECT_EQ(w.shown().convertToFormat(QImage::Format_RGB32), w.expectedFrame(24));
}

TEST(Generate, CounterWrapsFromTheLargestToTheSmallest) {
    Window w;
    // Sets the counter directly, as clicks could not reach it. The first click draws with the
    // largest value and must wrap to the smallest; a plain signed increment there would be
    // undefined behaviour in C++.
    w.run->state->frameCounter = std::numeric_limits<std::int32_t>::max();
    w.generate();
    EXPECT_EQ(w.run->state->frameCounter, std::numeric_limits<std::int32_t>::min());
    w.generate();
    EXPECT_EQ(w.lines(),
              (QStringList{"v10=18, u10=9, v20=82, u20=168", "v10=22, u10=8, v20=86, u20=167"}));
    // The second click has replaced the first picture, so the one shown belongs to the smallest
    // value.
    EXPECT_EQ(w.shown().convertToFormat(QImage::Format_RGB32),
              w.expectedFrame(std::numeric_limits<std::int32_t>::min()));
}

TEST(Generate, AfterAFailedStartUpDrawsBlackAndStillLogs) {
    ScratchWorkingDir dir; // no credits image
    // Must exist before Started, since the message box about the missing image opens during the
    // start-up.
    MessageBoxAnswerer answerer;
    Started run;
    ASSERT_EQ(answerer.seen().size(), 1u);
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(run.form.Button1, Qt::LeftButton);
    QImage black(160, 65, QImage::Format_RGB32);
    black.fill(Qt::black);
    EXPECT_EQ(run.form.Image3->picture().toImage().convertToFormat(QImage::Format_RGB32), black);
    // Three lines are joined by two newlines, so the count is one less than the clicks.
    EXPECT_EQ(run.form.Memo1->toPlainText().count(QLatin1Char('\n')), 2);
    // Still the one box from the start-up: drawing without a texture reports nothing further.
    EXPECT_EQ(answerer.seen().size(), 1u);
}

// After an F5 whose image no longer reads, the old texture is gone: "Generate" draws black,
// and the status bar drops the old texture check.
TEST(Generate, AfterAFailedReloadDrawsBlack) {
    ScratchWorkingDir dir;
    writeBytes(dir / "credits3.bmp", qBitmapBytes(asymmetricCredits(448, 320)));
    Started run;
    QTest::mouseClick(run.form.Button1, Qt::LeftButton);
    // Without this precondition the empty check at the end would prove nothing, as it could have
    // been empty all along.
    ASSERT_FALSE(run.form.status().textureCheck().isEmpty());
    std::filesystem::remove(dir / "credits3.bmp");
    {
        // In place before the key press, because the failed reload opens a box that waits for OK.
        // That every answer was used shows the box did appear.
        DialogAnswers answers({pressOk});
        pressKey(run.form, Qt::Key_F5);
        EXPECT_TRUE(answers.allUsed());
    }
    QTest::mouseClick(run.form.Button1, Qt::LeftButton);
    QImage black(160, 65, QImage::Format_RGB32);
    black.fill(Qt::black);
    EXPECT_EQ(run.form.Image3->picture().toImage().convertToFormat(QImage::Format_RGB32), black);
    EXPECT_TRUE(run.form.status().textureCheck().isEmpty());
    EXPECT_TRUE(run.form.Image2->picture().isNull());
}

TEST(MainWindow, ControlsInOrderWithTheirPlacesAndSettings) {
    Window w;
    TForm1& form = w.run->form;
    // The rows stand in creation order, since the loop below pairs row i with child i. A control
    // added or moved in the form needs the same change here.
    const struct {
        const char* name;
        const char* kind;
        QRect geometry;
        const char* caption;
    } controls[] = {
        {"Image1", "TImage", {8, 8, 256, 256}, ""},
        {"Image2", "TImage", {272, 8, 448, 320}, ""},
        {"Button1", "QPushButton", {72, 272, 97, 25}, "Generate"},
        {"Memo1", "QPlainTextEdit", {8, 296, 257, 337}, ""},
        {"Image3", "TImage", {272, 336, 448, 320}, ""},
        {"Button2", "QPushButton", {168, 272, 97, 25}, "Test"},
        {"MaskEdit1", "QLineEdit", {12, 274, 54, 21}, ""},
        {"CheckBox1", "QCheckBox", {8, 640, 97, 17}, "CheckBox1"},
    };
    QWidget* client = form.clientArea();
    EXPECT_EQ(client->size(), QSize(729, 657));
    // Direct children only, so that the inner parts of the controls, such as the memo's viewport
    // and scroll bars, are not counted.
    QList<QWidget*> children = client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(children.size(), 8);
    for (int i = 0; i < 8; ++i) {
        const auto& k = controls[i];
        QWidget* control = children[i];
        SCOPED_TRACE(k.name);
        EXPECT_EQ(control->objectName(), QLatin1String(k.name)) << "created in declaration order";
        // Matches the class name held in Qt's meta-object, base classes included, so TImage has to
        // declare Q_OBJECT to be found under its own name.
        EXPECT_TRUE(control->inherits(k.kind));
        EXPECT_EQ(control->geometry(), k.geometry);
        EXPECT_EQ(control->font(), form.font()) << "inherits the window's font";
        // A check box is a QAbstractButton too, so its caption is compared here; the empty
        // captions of the other rows are not looked at.
        if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            EXPECT_EQ(button->text(), QLatin1String(k.caption));
        }
    }
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Form1"));
    EXPECT_FALSE(form.windowIcon().isNull());
    // The designed frame grown by the menu bar above the client area and the status bar below.
    EXPECT_GT(form.height(), 657);
    // The height passed adds 691 - 657 = 34 pixels to the form's own: a form 700 high is placed as
    // one of 734. The result depends on the screen, so it is computed rather than written out.
    EXPECT_EQ(form.pos(), fittedPosition({192, 107, 737, form.height() + 691 - 657},
                                         QGuiApplication::primaryScreen()->availableGeometry()));
    // CheckBox1 fits with nothing to spare: 640 + 17 = 657, the height of the client area.
    for (QWidget* control : children)
        EXPECT_TRUE(client->rect().contains(control->geometry()))
            << control->objectName().toStdString();
    // Qt returns -1 here for a font sized in points, so this also requires that the size was set
    // in pixels.
    EXPECT_EQ(form.font().pixelSize(), 11);
    EXPECT_FALSE(QFontInfo(form.font()).family().isEmpty());

    // Tab order: Generate, Memo1, Test, MaskEdit1, CheckBox1.
    const QList<QWidget*> tabOrder{form.Button1, form.Memo1, form.Button2, form.MaskEdit1,
                                   form.CheckBox1};
    // The focus chain is a ring that also runs through widgets outside the list, so the walk
    // starts at Button1, keeps just the five listed controls and stops on coming round again.
    QList<QWidget*> chain{form.Button1};
    for (QWidget* next = form.Button1->nextInFocusChain(); next != form.Button1;
         next = next->nextInFocusChain())
        if (tabOrder.contains(next))
            chain.append(next);
    EXPECT_EQ(chain, tabOrder);
    EXPECT_EQ(form.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_TRUE(form.Memo1->toPlainText().isEmpty());
    EXPECT_FALSE(form.Memo1->isReadOnly());
    EXPECT_FALSE(form.CheckBox1->isChecked());
}

TEST(MainWindow, MaskEditTakesUpToThreeDigits) {
    Window w;
    QLineEdit* edit = w.run->form.MaskEdit1;
    EXPECT_EQ(edit->displayText(), QStringLiteral("   "));
    EXPECT_EQ(edit->maxLength(), 3);
    // Digits past the third are dropped, 12345 leaving 123, and letters are skipped without using
    // up a place, a1b leaving 1.
    const struct {
        const char* typed;
        const char* text;
    } cases[] = {{"7", "7"}, {"123", "123"}, {"12345", "123"}, {"a1b", "1"}, {"", ""}};
    for (const auto& k : cases) {
        edit->clear();
        edit->setFocus();
        // Typing starts at the cursor, so it goes to the first place before each case.
        edit->home(false);
        QTest::keyClicks(edit, QLatin1String(k.typed));
        EXPECT_EQ(edit->text().trimmed(), QLatin1String(k.text)) << k.typed;
    }
}

TEST(MainWindow, InputControlsChangeNothing) {
    // Each window has a scratch directory of its own, so the two tex files can be compared
    // afterwards. The second window is destroyed first, which unwinds the working directories in
    // reverse order.
    Window plain, touched;
    QTest::keyClicks(touched.run->form.MaskEdit1, QStringLiteral("42"));
    QTest::mouseClick(touched.run->form.CheckBox1, Qt::LeftButton);
    // Makes sure the click arrived; otherwise the two windows would agree for the wrong reason.
    EXPECT_TRUE(touched.run->form.CheckBox1->isChecked());
    for (Window* w : {&plain, &touched})
        for (int i = 0; i < 3; ++i)
            w->generate();
    EXPECT_EQ(touched.lines(), plain.lines());
    EXPECT_EQ(touched.shown(), plain.shown());
    EXPECT_EQ(readQBytes(touched.dir / "tex"), readQBytes(plain.dir / "tex"));
}

// Pictures are drawn at their own size from the top-left corner, clipped, never stretched.
TEST(MainWindow, ImagesDrawAtTheirOwnSizeFromTheTopLeft) {
    ScratchWorkingDir dir;
    // Larger than the 448 x 320 control both ways. The marked pixels are the first one and (447,
    // 319), the last that fits; scaling the picture down would move the red one away from that
    // corner.
    Picture big{500, 400, std::vector<Rgb32>(500 * 400, 0xFF112233)};
    big.pixels[0] = 0xFFFFFFFF;
    big.pixels[319 * 500 + 447] = 0xFFFF0000;
    writeBytes(dir / "credits3.bmp", qBitmapBytes(big));
    Started run;
    run.form.Image2->setAutoFillBackground(false);
    const QImage drawn = run.form.Image2->grab().toImage();
    ASSERT_EQ(drawn.size(), QSize(448, 320));
    EXPECT_EQ(drawn.pixel(0, 0), qRgb(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(drawn.pixel(447, 319), qRgb(0xFF, 0, 0));
    EXPECT_EQ(drawn.pixel(200, 100), qRgb(0x11, 0x22, 0x33));

    QTest::mouseClick(run.form.Button1, Qt::LeftButton);
    const QImage frameArea = run.form.Image3->grab().toImage();
    const QRgb background = run.form.palette().color(QPalette::Window).rgb();
    EXPECT_EQ(frameArea.pixel(0, 0), qRgb(0x11, 0x22, 0x33)) << "frame at the top-left corner";
    // The frame covers columns 0 to 159 and rows 0 to 64, so (160, 0) and (0, 65) are the first
    // pixels beyond it.
    EXPECT_EQ(frameArea.pixel(160, 0), background) << "not stretched beyond 160 pixels";
    EXPECT_EQ(frameArea.pixel(0, 65), background);
}

TEST(MainWindow, MemoKeepsEveryLineWithinReach) {
    Window w;
    w.run->form.show();
    for (int i = 0; i < 200; ++i)
        w.generate();
    EXPECT_EQ(w.lines().size(), 200);
    QScrollBar* bar = w.run->form.Memo1->verticalScrollBar();
    // A QPlainTextEdit scrolls by lines, not pixels, so the maximum plus the lines on one page
    // gives the number of lines.
    EXPECT_EQ(bar->maximum() + bar->pageStep(), 200) << "the scroll range counts every line";
    QPlainTextEdit* memo = w.run->form.Memo1;
    // Returns the text of the line drawn at height y in the viewport, which tests what is visible
    // rather than what the document holds.
    const auto lineAt = [memo](int y) {
        QTextCursor at = memo->cursorForPosition({4, y});
        at.select(QTextCursor::LineUnderCursor);
        return at.selectedText();
    };
    bar->setValue(bar->minimum());
    EXPECT_EQ(memo->cursorForPosition({4, 4}).position(), 0);
    EXPECT_EQ(lineAt(4), w.lines().front());
    w.generate();
    EXPECT_EQ(bar->value(), bar->minimum()) << "a new line does not pull the view down";
    bar->setValue(bar->maximum());
    const int bottom = memo->viewport()->height() - 8;
    // The text 8 pixels above the lower edge has to lie within about the last three lines: with a
    // last line of 32 characters, within the last 96.
    EXPECT_GT(memo->cursorForPosition({4, bottom}).position(),
              memo->document()->characterCount() - 3 * w.lines().back().size());
}

// New lines arrive below; neither the view of a user who has scrolled back nor the text under
// it may move.
TEST(MainWindow, NewLinesLeaveAScrolledBackViewAlone) {
    Window w;
    w.run->form.show();
    for (int i = 0; i < 60; ++i)
        w.generate();
    QPlainTextEdit* memo = w.run->form.Memo1;
    QScrollBar* bar = memo->verticalScrollBar();
    for (const int back : {3, 20, 45}) {
        bar->setValue(bar->maximum() - back);
        // Read back from the bar, because setValue clamps to the range and the value may differ
        // from the one asked for.
        const int top = bar->value();
        const int shownAt = memo->cursorForPosition({4, 4}).position();
        for (int i = 0; i < 40; ++i)
            w.generate();
        EXPECT_EQ(bar->value(), top) << back << " lines back";
        // The bar's value alone is not enough: the text under it could shift while the number
        // stays, so the first visible character is compared too.
        EXPECT_EQ(memo->cursorForPosition({4, 4}).position(), shownAt) << back << " lines back";
    }
    bar->setValue(bar->maximum());
    w.generate();
    EXPECT_EQ(bar->value(), bar->maximum()) << "a view at the bottom follows again";
    // 60 lines at first, three rounds of 40 and one more: 60 + 120 + 1 = 181.
    EXPECT_EQ(w.lines().size(), 181);
}

// Each offsets line is a line of its own for the user: a triple-click selects just that line,
// and a copy of N lines holds those N lines, whole, in every text format offered.
TEST(MainWindow, MemoLinesSelectAndCopyOneByOne) {
    Window w;
    w.run->form.show();
    for (int i = 0; i < 200; ++i)
        w.generate();
    QPlainTextEdit* memo = w.run->form.Memo1;
    memo->verticalScrollBar()->setValue(0);
    // Two and a half line heights down is the middle of the third line; with a height of 14 that
    // is 28 + 7 = 35.
    const QPoint thirdLine(10, memo->fontMetrics().height() * 2 + memo->fontMetrics().height() / 2);
    const QPoint at = memo->cursorRect(memo->cursorForPosition(thirdLine)).center();
    // Qt has no triple-click event: the editor takes a click that soon follows a double-click at
    // the same place as the third, so both use one point and nothing may come between them.
    QTest::mouseDClick(memo->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, at);
    // The selection runs to the line's end, its paragraph separator included.
    EXPECT_EQ(memo->textCursor().selectedText(), w.lines()[2] + QChar(QChar::ParagraphSeparator))
        << "a triple-click selects one line";

    memo->selectAll();
    memo->copy();
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    ASSERT_NE(clip, nullptr);
    for (const QString& format : clip->formats()) {
        if (!format.startsWith(QLatin1String("text/")))
            continue;
        SCOPED_TRACE(format.toStdString());
        QString text = QString::fromUtf8(clip->data(format));
        // The HTML form wraps the lines in markup, so the tags are removed before its text is
        // compared.
        if (format == QLatin1String("text/html"))
            text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        QStringList held;
        // Blank lines and any header or style text have no offsets in them and are left out; what
        // remains must equal the memo's lines in number, order and content.
        for (const QString& line : text.split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty() && line.contains(QLatin1String("v10=")))
                held.append(line.trimmed());
        EXPECT_EQ(held, w.lines());
    }
}

// Return and Enter press the focused button, as Space does.
TEST(MainWindow, ReturnEnterAndSpacePressTheFocusedButton) {
    Window w;
    w.run->form.show();
    // The rows build on one another in the same window: lines and counter are totals after the
    // press. The three presses of Button1 raise both to 3, and those of Button2 take the counter
    // to 6 while the lines stay at 3.
    const struct {
        Qt::Key key;
        QPushButton* button;
        int lines, counter;
    } presses[] = {
        {Qt::Key_Return, w.run->form.Button1, 1, 1}, {Qt::Key_Enter, w.run->form.Button1, 2, 2},
        {Qt::Key_Space, w.run->form.Button1, 3, 3},  {Qt::Key_Return, w.run->form.Button2, 3, 4},
        {Qt::Key_Enter, w.run->form.Button2, 3, 5},  {Qt::Key_Space, w.run->form.Button2, 3, 6},
    };
    for (const auto& k : presses) {
        k.button->setFocus();
        QTest::keyClick(k.button, k.key);
        EXPECT_EQ(w.lines().size(), k.lines) << k.button->text().toStdString() << " " << k.key;
        EXPECT_EQ(w.run->state->frameCounter, k.counter);
    }
}
