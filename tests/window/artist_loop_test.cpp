// The artist's loop in the window: edit credits3.bmp, press F5, press "Generate"; open another
// one with Ctrl+O or from the box that says none could be read.
#include "window_support.h"

#include <QFileDialog>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTextDocument>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// Answers the modal dialogs that open while it lives, in turn, each with the next of the given
// answers, and records the message boxes among them.
class DialogAnswers {
public:
    using Answer = std::function<void(QWidget*)>;
    explicit DialogAnswers(std::deque<Answer> answers) : answers_(std::move(answers)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { answer(); });
        timer_.start();
    }
    struct Box {
        QString text, informative;
        QStringList buttons;
    };
    const std::vector<Box>& boxes() const { return boxes_; }
    bool allUsed() const { return answers_.empty(); }

private:
    void answer() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == handled_)
            return;
        handled_ = modal;
        if (answers_.empty()) { // not expected: recorded, and closed so that the test goes on
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                ADD_FAILURE() << "unexpected box: " << box->text().toStdString();
            else
                ADD_FAILURE() << "unexpected dialog: " << modal->windowTitle().toStdString();
            QTimer::singleShot(0, modal, [modal] { qobject_cast<QDialog*>(modal)->reject(); });
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            Box seen{box->text(), box->informativeText(), {}};
            for (const QAbstractButton* button : box->buttons())
                seen.buttons.append(button->text());
            boxes_.push_back(seen);
        }
        const Answer next = answers_.front();
        answers_.pop_front();
        // Outside the timer's own call, so that a dialog the answer opens is answered too.
        QTimer::singleShot(0, modal, [next, modal] { next(modal); });
    }
    QTimer timer_;
    QPointer<QWidget> handled_;
    std::deque<Answer> answers_;
    std::vector<Box> boxes_;
};

// Answers for a box: press OK, or press "Open…".
void pressOk(QWidget* modal) {
    qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
}
void pressOpen(QWidget* modal) {
    for (QAbstractButton* button : qobject_cast<QMessageBox*>(modal)->buttons())
        if (button->text() == QStringLiteral("&Open\u2026"))
            button->click();
}
// Answers for the file dialog: choose `file`, checking where it started, or cancel.
DialogAnswers::Answer choose(const std::filesystem::path& file, const std::filesystem::path& from) {
    return [file, from](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(
            std::filesystem::equivalent(dialog->directory().absolutePath().toStdString(), from))
            << "starts in " << dialog->directory().absolutePath().toStdString();
        // As a user does: the path typed where the dialog has put the focus, then Return.
        QWidget* typedInto = dialog->focusWidget();
        ASSERT_NE(typedInto, nullptr);
        QTest::keyClicks(typedInto, QString::fromStdString(file.string()));
        QTest::keyClick(typedInto, Qt::Key_Return);
    };
}
void cancel(QWidget* modal) {
    qobject_cast<QFileDialog*>(modal)->reject();
}

// A credits image whose 64 sample points are all black: "tex" is all 9.
QByteArray blackCredits() {
    return qBitmapBytes(Picture{64, 64, std::vector<Rgb32>(64 * 64, 0xFF000000)});
}

// A key pressed in the active window, with the focus in Memo1, as a user would.
void pressKey(TForm1& form, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.Memo1->setFocus();
    QTest::keyClick(form.Memo1, static_cast<Qt::Key>(key), modifiers);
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
        EXPECT_EQ(box.buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("&Open\u2026")}));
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

// The box names the sample credits image installed with invmap, where there is one.
TEST(ArtistLoop, StartUpBoxNamesTheInstalledSample) {
    ScratchDir shared;
    std::filesystem::create_directory(shared / "invmap");
    writeBytes(shared / "invmap" / "credits3.bmp", blackCredits());
    const QByteArray before = qgetenv("XDG_DATA_DIRS");
    setEnvironment("XDG_DATA_DIRS", shared.path().c_str());
    ScratchWorkingDir dir; // no credits image
    DialogAnswers answers({pressOk});
    Started run;
    setEnvironment("XDG_DATA_DIRS", before.isNull() ? nullptr : before.constData());
    ASSERT_EQ(answers.boxes().size(), 1u);
    EXPECT_TRUE(answers.boxes()[0].informative.contains(
        QString::fromStdString((shared / "invmap" / "credits3.bmp").string())))
        << answers.boxes()[0].informative.toStdString();
}
