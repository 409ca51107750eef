// The player: the frames it shows at given times, zooms and steps are the reference frames of
// their counters, it paces by the clock, and it follows a new reading of the credits image.
#include "Player.h"
#include "PreviewExport.h"
#include "QtPaths.h"
#include "StatusReport.h"
#include "TextureView.h"
#include "dialog_answers.h"
#include "file_error.h"
#include "loop.h"
#include "menu_table.h"
#include "preview_decoder.h"
#include "reference_frame.h"
#include "screenshot_fixture.h"
#include "support.h"
#include "window_support.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QWheelEvent>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

// A clock the test moves by hand.
struct TestClock {
    std::chrono::nanoseconds now = 1h;
    Player::Clock clock() {
        return [this] { return now; };
    }
};

// The reference frame of `counter`, each pixel as a zoom x zoom square.
QImage expectedPicture(const InversionTables& tables, const Palette& texture, std::int32_t counter,
                       int zoom) {
    const Frame frame = referenceFrame(tables, texture, counter);
    QImage picture(FrameWidth * zoom, FrameHeight * zoom, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const Rgb pixel = frame.at(x / zoom, y / zoom);
            picture.setPixel(x, y, qRgb(pixel.r, pixel.g, pixel.b));
        }
    return picture;
}

// What the screen shows of `part` of the player, once the window's backing store is brought up
// to date.
QImage onScreen(const Player& player, const QWidget& part) {
    QTest::qWait(5);
    const QPoint at = part.mapTo(&player, QPoint(0, 0));
    return player.screen()
        ->grabWindow(player.winId(), at.x(), at.y(), part.width(), part.height())
        .toImage();
}

struct Session {
    Session() {
        writeBytes(dir / "credits3.bmp", qBitmapBytes(asymmetricCredits(448, 320)));
        run = std::make_unique<Started>();
    }
    void expectShows(const Player& player, std::int32_t counter, int zoom) const {
        EXPECT_EQ(player.counter(), counter);
        EXPECT_EQ(player.zoom(), zoom);
        EXPECT_EQ(player.picture(), expectedPicture(run->state->tables.inversion,
                                                    run->state->tables.palette, counter, zoom))
            << "counter " << counter << ", zoom " << zoom;
        EXPECT_TRUE(player.frameLine().contains(
            QString::fromStdString(offsetsLine(frameOffsets(counter)))));
        EXPECT_TRUE(player.frameLine().startsWith(QStringLiteral("Counter %1 ").arg(counter)));
    }
    // What `invmap-tables --preview=NAME --first=COUNTER --scale=SCALE MORE` writes here.
    QByteArray tablesPreview(const char* name, std::int32_t counter, int scale,
                             const QStringList& more = {}) const {
        QProcess process;
        process.setWorkingDirectory(qPath(dir.scratch));
        process.start(QStringLiteral(INVMAP_TABLES_BINARY),
                      QStringList{QStringLiteral("--preview=") + QLatin1String(name),
                                  QStringLiteral("--first=%1").arg(counter),
                                  QStringLiteral("--scale=%1").arg(scale)} +
                          more);
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0);
        return readQBytes(dir / name);
    }
    // A player of its own on the session's tables, on the test's clock, shown: it draws only
    // what can be seen.
    std::unique_ptr<Player> player(std::int32_t first) {
        auto shown = std::make_unique<Player>(run->state->frameTables, run->state->tables.palette,
                                              first, nullptr, time.clock());
        shown->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(shown.get()));
        return shown;
    }
    ScratchWorkingDir dir;
    std::unique_ptr<Started> run;
    TestClock time;
};

} // namespace

// The frame at time t is the first counter plus floor(50 t): frames are dropped, never slowed,
// and the counter wraps as the window's does.
TEST(Player, TheFrameShownFollowsTheClock) {
    Session s;
    const struct {
        std::int32_t first;
        std::chrono::nanoseconds after;
        std::int32_t shown;
    } cases[] = {
        {24, 0ms, 24},
        {24, 19ms, 24},
        {24, 20ms, 25},
        {24, 1019ms, 74},
        {24, 1020ms, 75},
        {24, 60s, 3024},
        {0, 7777ms, 388}, // a slow machine: the frames between are never shown
        {2147483646, 60ms, -2147483647},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.after.count());
        const auto shown = s.player(k.first);
        Player& player = *shown;
        player.setZoom(3);
        s.expectShows(player, k.first, 3);
        s.time.now += k.after;
        player.refresh();
        s.expectShows(player, k.shown, 3);
    }
}

// The line as the window shows it after each frame is the line drawn whole, from its text
// alone (as after a change of font): the pieces drawn again are all that changed, through
// numbers that gain or lose a digit and a sign, and the line's end where it grew shorter.
TEST(Player, TheLineShownIsTheLineDrawnWhole) {
    Session s;
    const auto shown = s.player(-12);
    Player& player = *shown;
    QTest::keyClick(&player, Qt::Key_Space);
    QWidget* line = player.findChild<QWidget*>(QStringLiteral("frameLine"));
    ASSERT_NE(line, nullptr);
    for (int frame = 0; frame < 25; ++frame) {
        QTest::keyClick(&player, Qt::Key_Right);
        const QImage drawnInPieces = onScreen(player, *line);
        QEvent fontChange(QEvent::FontChange);
        QCoreApplication::sendEvent(line, &fontChange);
        line->repaint();
        EXPECT_EQ(drawnInPieces, onScreen(player, *line)) << "at counter " << player.counter();
    }
}

// The same for the frame: what the view shows after frames and zooms, each repainting only
// the picture where that is enough, is what it shows repainted whole. In a window that keeps
// its size, a smaller zoom leaves a border that must be black again.
TEST(Player, TheViewShownIsTheViewDrawnWhole) {
    Session s;
    const auto shown = s.player(-3);
    Player& player = *shown;
    player.setZoom(3);
    player.setFixedSize(player.size() + QSize(30, 20));
    QTest::qWait(20);
    QTest::keyClick(&player, Qt::Key_Space);
    QWidget* view = player.findChild<QWidget*>(QStringLiteral("frameView"));
    ASSERT_NE(view, nullptr);
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Minus, Qt::Key_Right, Qt::Key_Right,
                              Qt::Key_Minus, Qt::Key_Plus, Qt::Key_Right, Qt::Key_Plus}) {
        QTest::keyClick(&player, key);
        const QImage drawnInParts = onScreen(player, *view);
        view->repaint();
        EXPECT_EQ(drawnInParts, onScreen(player, *view))
            << "at counter " << player.counter() << ", zoom " << player.zoom();
    }
}

TEST(Player, SpacePausesArrowsStepAndHomeGoesBack) {
    Session s;
    const auto shown = s.player(24);
    Player& player = *shown;
    player.setZoom(2);
    const auto after = [&](std::chrono::nanoseconds t) {
        s.time.now += t;
        player.refresh();
    };
    after(100ms);
    EXPECT_EQ(player.counter(), 29);
    QTest::keyClick(&player, Qt::Key_Right); // no step while playing
    EXPECT_EQ(player.counter(), 29);
    QTest::keyClick(&player, Qt::Key_Space);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(player.frameLine().endsWith(QStringLiteral("Paused")));
    after(1s);
    EXPECT_EQ(player.counter(), 29) << "paused";
    QTest::keyClick(&player, Qt::Key_Right);
    QTest::keyClick(&player, Qt::Key_Right);
    QTest::keyClick(&player, Qt::Key_Left);
    s.expectShows(player, 30, 2);
    QTest::keyClick(&player, Qt::Key_Space); // on from the frame shown
    EXPECT_TRUE(player.isPlaying());
    after(40ms);
    s.expectShows(player, 32, 2);
    QTest::keyClick(&player, Qt::Key_Home);
    s.expectShows(player, 24, 2);
    after(20ms);
    EXPECT_EQ(player.counter(), 25);
    EXPECT_EQ(s.run->state->frameCounter, 0) << "Form1's counter is its own";
}

TEST(Player, ZoomsByWholeNumbersFromOneToEight) {
    Session s;
    const auto shown = s.player(5);
    Player& player = *shown;
    player.setZoom(1);
    QTest::keyClick(&player, Qt::Key_Minus);
    s.expectShows(player, 5, 1);
    for (int zoom = 2; zoom <= 8; ++zoom) {
        QTest::keyClick(&player, Qt::Key_Plus);
        s.expectShows(player, 5, zoom);
    }
    QTest::keyClick(&player, Qt::Key_Plus);
    EXPECT_EQ(player.zoom(), 8);
}

// Until the user zooms, the zoom is the largest that fits the window as it is resized.
TEST(Player, TheZoomFitsTheWindowUntilTheUserZooms) {
    Session s;
    const auto shown = s.player(5);
    Player& player = *shown;
    player.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&player));
    const QWidget* view = player.findChild<QWidget*>(QStringLiteral("frameView"));
    ASSERT_NE(view, nullptr);
    const QSize around = player.size() - view->size(); // the lines, the margins
    for (const int zoom : {2, 5, 3}) {
        player.resize(around + QSize(FrameWidth, FrameHeight) * zoom + QSize(10, 10));
        QTest::qWait(20);
        s.expectShows(player, 5, zoom);
    }
    QTest::keyClick(&player, Qt::Key_Plus);
    EXPECT_EQ(player.zoom(), 4);
    player.resize(around + QSize(FrameWidth, FrameHeight) * 2);
    QTest::qWait(20);
    EXPECT_EQ(player.zoom(), 4) << "the user's zoom is kept";
}

// As the target draws it: a texel of one of the five colours keeps it, any other shows in the
// legend's magenta, so a texel that codes 0 shows at once.
TEST(Player, TheTargetsColoursShowTexelsThatCodeZero) {
    Session s;
    const auto shown = s.player(40);
    Player& player = *shown;
    player.setZoom(1);
    const QImage own = player.picture();
    QTest::keyClick(&player, Qt::Key_T);
    ASSERT_TRUE(player.showsTargetColours());
    const QImage target = player.picture();
    int marked = 0;
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x) {
            const QRgb colour = own.pixel(x, y);
            const TColor asStored = qRed(colour) | qGreen(colour) << 8 | qBlue(colour) << 16;
            const bool coded = colourCode(asStored) != 0;
            marked += coded ? 0 : 1;
            ASSERT_EQ(target.pixel(x, y), coded ? colour : qRgb(255, 0, 255)) << x << "," << y;
        }
    EXPECT_GT(marked, 0) << "the asymmetric texture has texels that code 0";
    QTest::keyClick(&player, Qt::Key_T);
    EXPECT_EQ(player.picture(), own);
}

// View > Play opens it at Form1's counter; a new reading of the credits image shows at once, at
// the same counter.
TEST(Player, OpensAtTheCounterAndFollowsANewReading) {
    Session s;
    for (int i = 0; i < 7; ++i)
        QTest::mouseClick(s.run->form.Button2, Qt::LeftButton);
    s.run->form.menuActions()[MenuCommand::Play]->trigger();
    Player* player = s.run->form.player();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(player)) << "it draws once it is seen";
    EXPECT_TRUE(player->isVisible());
    EXPECT_EQ(player->counter(), 7);
    EXPECT_TRUE(s.run->form.Memo1->toPlainText().isEmpty()) << "the player logs nothing";
    QTest::keyClick(player, Qt::Key_Space);
    player->setZoom(2); // kept, whatever the dialogs do to the windows
    const std::int32_t shown = player->counter();
    const QImage before = player->picture();
    // Paused, it shows each new texture at once, every pixel, after F5 and after Ctrl+O.
    const Picture white{64, 64, std::vector<Rgb32>(64 * 64, 0xFFFFFFFF)};
    writeBytes(s.dir / "credits3.bmp", qBitmapBytes(white));
    s.run->form.menuActions()[MenuCommand::Reload]->trigger();
    EXPECT_EQ(player->counter(), shown);
    EXPECT_NE(player->picture(), before);
    s.expectShows(*player, shown, player->zoom());
    EXPECT_EQ(s.run->state->frameCounter, 0) << "the reading set Form1's counter back";
    const QImage whiteFrame = player->picture();
    writeBytes(s.dir / "other.bmp", qBitmapBytes(asymmetricCredits(64, 64)));
    {
        DialogAnswers answers({choose(s.dir / "other.bmp", s.dir.scratch.path())});
        s.run->form.menuActions()[MenuCommand::Open]->trigger();
        EXPECT_TRUE(answers.allUsed());
    }
    EXPECT_EQ(s.run->form.placeInUse().image, s.dir / "other.bmp");
    EXPECT_NE(player->picture(), whiteFrame);
    s.expectShows(*player, shown, 2);
}

// The player opens at the largest zoom that fits the screen with room for its lines; Play on
// an open player plays again from the window's counter; once it is closed, an export is from
// the window's counter at 1:1.
TEST(Player, OpensAtTheZoomThatFitsAndPlaysAgainFromTheCounter) {
    Session s;
    s.run->form.menuActions()[MenuCommand::Play]->trigger();
    Player* player = s.run->form.player();
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    EXPECT_EQ(player->zoom(), openingZoom(screen.width(), screen.height()));
    for (int i = 0; i < 5; ++i)
        QTest::mouseClick(s.run->form.Button2, Qt::LeftButton);
    QTest::keyClick(player, Qt::Key_Space);
    QTest::keyClick(player, Qt::Key_Right);
    s.run->form.menuActions()[MenuCommand::Play]->trigger();
    EXPECT_EQ(player->counter(), 5);
    EXPECT_TRUE(player->isPlaying());
    player->setZoom(3);
    player->close();
    {
        DialogAnswers answers({saveAs(s.dir / "after.png"), exportWith()});
        s.run->form.menuActions()[MenuCommand::ExportPreview]->trigger();
        EXPECT_TRUE(answers.allUsed());
    }
    EXPECT_EQ(readQBytes(s.dir / "after.png"), s.tablesPreview("c.png", 5, 1));
}

// File > Export preview... writes through invmap-tables' own writers: the seamless loop from the
// player's counter at its zoom, or that counter's frame, byte for byte invmap-tables' file.
TEST(Player, ExportIsInvmapTablesFile) {
    Session s;
    s.run->form.menuActions()[MenuCommand::Play]->trigger();
    Player* player = s.run->form.player();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(player));
    player->setZoom(2);
    QTest::keyClick(player, Qt::Key_Space);
    player->step(0);
    const std::int32_t counter = player->counter();
    for (const char* name : {"window.gif", "window.png"}) {
        SCOPED_TRACE(name);
        {
            DialogAnswers answers({saveAs(s.dir / name), exportWith()});
            s.run->form.menuActions()[MenuCommand::ExportPreview]->trigger();
            EXPECT_TRUE(answers.allUsed());
            EXPECT_TRUE(answers.boxes().empty());
        }
        const bool gif = std::string(name).ends_with(".gif");
        // Told in the status bar's outcome part, which the other two parts stand beside.
        EXPECT_EQ(
            s.run->form.status().outcome(),
            gif ? QStringLiteral("window.gif written: %1 frames").arg(seamlessLoopFrames(counter))
                : QStringLiteral("window.png written"));
        EXPECT_TRUE(s.run->form.statusBar()->currentMessage().isEmpty());
        EXPECT_FALSE(s.run->form.status().place().isEmpty());
        EXPECT_FALSE(s.run->form.status().textureCheck().isEmpty());
        const QByteArray fromWindow = readQBytes(s.dir / name);
        EXPECT_FALSE(fromWindow.isEmpty());
        EXPECT_EQ(fromWindow, s.tablesPreview(gif ? "c.gif" : "c.png", counter, 2));
    }
    EXPECT_EQ(decodeGif(s.dir / "window.gif").frames.size(),
              static_cast<std::size_t>(seamlessLoopFrames(counter)));
}

// The export's dialog starts from the player's zoom and colours and the seamless loop, and
// shapes the file: in the target's colours it is byte for byte invmap-tables --target-colours'
// file, and the size it shows is the file's.
TEST(Player, TheExportCanBeShaped) {
    Session s;
    s.run->form.menuActions()[MenuCommand::Play]->trigger();
    Player* player = s.run->form.player();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(player));
    player->setZoom(2);
    QTest::keyClick(player, Qt::Key_Space);
    QTest::keyClick(player, Qt::Key_T);
    const std::int32_t counter = player->counter();
    QString sizeShown;
    {
        DialogAnswers answers(
            {saveAs(s.dir / "shaped.gif"), exportWith([&](QDialog* dialog) {
                 auto* scale = dialog->findChild<QSpinBox*>(QStringLiteral("exportScale"));
                 auto* colours = dialog->findChild<QComboBox*>(QStringLiteral("exportColours"));
                 auto* frames = dialog->findChild<QSpinBox*>(QStringLiteral("exportFrames"));
                 EXPECT_EQ(scale->value(), 2) << "the player's zoom";
                 EXPECT_EQ(colours->currentIndex(), 1) << "as T shows it";
                 EXPECT_EQ(frames->value(), seamlessLoopFrames(counter));
                 const QString before = static_cast<ExportDialog*>(dialog)->sizeShown();
                 scale->setValue(3);
                 frames->setValue(5);
                 sizeShown = static_cast<ExportDialog*>(dialog)->sizeShown();
                 EXPECT_NE(sizeShown, before);
             })});
        s.run->form.menuActions()[MenuCommand::ExportPreview]->trigger();
        EXPECT_TRUE(answers.allUsed());
    }
    const QByteArray file = readQBytes(s.dir / "shaped.gif");
    EXPECT_EQ(file,
              s.tablesPreview("c.gif", counter, 3,
                              {QStringLiteral("--frames=5"), QStringLiteral("--target-colours")}));
    EXPECT_EQ(sizeShown,
              QStringLiteral("%1, 480 \u00d7 195 pixels, 5 frames")
                  .arg(qtText(sizeText({static_cast<std::uint64_t>(file.size()), true}))));
    {
        DialogAnswers answers(
            {saveAs(s.dir / "own.png"), exportWith([](QDialog* dialog) {
                 dialog->findChild<QComboBox*>(QStringLiteral("exportColours"))->setCurrentIndex(0);
                 EXPECT_FALSE(
                     dialog->findChild<QSpinBox*>(QStringLiteral("exportFrames"))->isEnabled())
                     << "a PNG holds one frame";
             })});
        s.run->form.menuActions()[MenuCommand::ExportPreview]->trigger();
    }
    EXPECT_EQ(readQBytes(s.dir / "own.png"), s.tablesPreview("c.png", counter, 2));
    // Cancelled in the options, nothing is written.
    {
        DialogAnswers answers({saveAs(s.dir / "none.png"),
                               [](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); }});
        s.run->form.menuActions()[MenuCommand::ExportPreview]->trigger();
        EXPECT_TRUE(answers.allUsed());
    }
    EXPECT_FALSE(std::filesystem::exists(s.dir / "none.png"));
}

// A minimized player is not shown: the export is from Form1's counter at 1:1 then, as on Windows.
TEST(Player, AMinimizedPlayerIsNotShownToTheExport) {
    Session s;
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(s.run->form.Button2, Qt::LeftButton);
    s.run->form.menuActions()[MenuCommand::Play]->trigger();
    Player* player = s.run->form.player();
    ASSERT_NE(player, nullptr);
    player->setZoom(2);
    player->showMinimized();
    {
        DialogAnswers answers(
            {saveAs(s.dir / "min.png"), exportWith([](QDialog* dialog) {
                 EXPECT_EQ(dialog->findChild<QSpinBox*>(QStringLiteral("exportScale"))->value(), 1)
                     << "not the player's zoom";
             })});
        s.run->form.menuActions()[MenuCommand::ExportPreview]->trigger();
        EXPECT_TRUE(answers.allUsed());
    }
    EXPECT_EQ(readQBytes(s.dir / "min.png"), s.tablesPreview("c.png", 3, 1));
}

// Without the player, the export is from Form1's counter at 1:1; a name without an ending takes
// that of the file type chosen; the credits image is never written over.
TEST(Player, ExportWithoutThePlayerIsFromTheCounter) {
    Session s;
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(s.run->form.Button2, Qt::LeftButton);
    {
        DialogAnswers answers(
            {saveAs(s.dir / "plain", QStringLiteral("PNG images (*.png)")), exportWith()});
        s.run->form.menuActions()[MenuCommand::ExportPreview]->trigger();
        EXPECT_TRUE(answers.allUsed());
        EXPECT_TRUE(answers.boxes().empty());
    }
    EXPECT_EQ(readQBytes(s.dir / "plain.png"), s.tablesPreview("c.png", 3, 1));
    EXPECT_FALSE(std::filesystem::exists(s.dir / "plain"));

    std::filesystem::create_hard_link(s.dir / "credits3.bmp", s.dir / "linked.gif");
    const QByteArray credits = readQBytes(s.dir / "credits3.bmp");
    const PreviewRequest request{s.dir / "linked.gif", 0, 0, 1, s.dir / "credits3.bmp"};
    try {
        writeExport(s.run->state->tables, ExportChoice{request, false});
        ADD_FAILURE() << "written over the credits image";
    } catch (const FileError& error) {
        EXPECT_EQ(error.reason(), "Is the credits image itself");
    }
    EXPECT_EQ(readQBytes(s.dir / "credits3.bmp"), credits);
}

// Cancelling a long export leaves no file, and the older file of its name as it was.
TEST(Player, CancelledExportLeavesTheOlderFile) {
    Session s;
    writeBytes(s.dir / "old.gif", QByteArray("older"));
    const auto before = namesIn(s.dir.scratch.path());
    DialogAnswers answers({[](QWidget* modal) {
                              auto* progress = qobject_cast<QProgressDialog*>(modal);
                              ASSERT_NE(progress, nullptr);
                              progress->cancel();
                          }},
                          true);
    const PreviewRequest request{s.dir / "old.gif", 0, 100000, 8, s.dir / "credits3.bmp"};
    const ExportChoice choice{request, false};
    const QString told =
        qtText(showingProgress(&s.run->form, QStringLiteral("Writing old.gif\u2026"),
                               previewFramesOf(request).count, [&](const FrameProgress& progress) {
                                   return writeExport(s.run->state->tables, choice, progress);
                               }));
    EXPECT_TRUE(answers.allUsed());
    EXPECT_EQ(told, QStringLiteral("Export cancelled: nothing written"));
    EXPECT_EQ(readQBytes(s.dir / "old.gif"), QByteArray("older"));
    EXPECT_EQ(namesIn(s.dir.scratch.path()), before);
}

// While nobody can see it (hidden, minimized, closed), no timer runs and no frame is drawn; seen
// again, it shows the frame of that moment, the clock having kept the counter.
TEST(Player, RestsWhileNobodySeesIt) {
    Session s;
    const auto shown = s.player(0);
    Player& player = *shown;
    QTest::qWait(100);
    EXPECT_GT(player.framesDrawn(), 1) << "drawn once a frame while seen";
    EXPECT_TRUE(player.frameTimerRuns());
    const std::function<void(Player&)> unseen[] = {
        [](Player& p) { p.hide(); },
        [](Player& p) { p.showMinimized(); },
        [](Player& p) { p.close(); },
    };
    for (const auto& away : unseen) {
        away(player);
        QTest::qWait(50);
        const long before = player.framesDrawn();
        QTest::qWait(200); // ten frames' time
        s.time.now += std::chrono::seconds(2);
        EXPECT_EQ(player.framesDrawn(), before);
        EXPECT_FALSE(player.isSeen());
        EXPECT_FALSE(player.frameTimerRuns()) << "no wake-ups while unseen";
        player.showNormal();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&player));
        QTest::qWait(50);
        EXPECT_GT(player.framesDrawn(), before);
        EXPECT_TRUE(player.frameTimerRuns());
        s.expectShows(player, player.counter(), player.zoom());
    }
    EXPECT_EQ(player.counter(), 300) << "three times two seconds at fifty frames a second";
}

// Ctrl+G and the counter typed go there, paused or playing on from it; Page Up and Page Down
// go a second back and on; text that is no counter changes nothing.
TEST(Player, GoesToACounterTypedAndPagesBySeconds) {
    Session s;
    const auto shown = s.player(100);
    Player& player = *shown;
    player.setZoom(2);
    player.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&player));
    auto* field = player.findChild<QLineEdit*>(QStringLiteral("counterField"));
    ASSERT_NE(field, nullptr);
    const auto type = [&](const QString& text) {
        QTest::keyClick(&player, Qt::Key_G, Qt::ControlModifier);
        EXPECT_TRUE(field->hasFocus());
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    };
    QTest::keyClick(&player, Qt::Key_Space);
    type(QStringLiteral("-2147483000"));
    s.expectShows(player, -2147483000, 2);
    EXPECT_FALSE(field->hasFocus()) << "the player's keys again";
    QTest::keyClick(&player, Qt::Key_PageDown);
    s.expectShows(player, -2147482950, 2);
    QTest::keyClick(&player, Qt::Key_PageUp);
    QTest::keyClick(&player, Qt::Key_PageUp);
    s.expectShows(player, -2147483050, 2);
    for (const char* wrong : {"12x", "2147483648", ""}) {
        type(QLatin1String(wrong));
        EXPECT_EQ(player.counter(), -2147483050) << wrong;
        QTest::keyClick(field, Qt::Key_Escape);
    }
    QTest::keyClick(&player, Qt::Key_Space);
    type(QStringLiteral("1000"));
    s.time.now += 1s;
    player.refresh();
    s.expectShows(player, 1050, 2);
}

// [ and ] change how fast the counter runs, from the frame shown: the frames are the same.
TEST(Player, SpeedsChangeTheRateNotTheFrames) {
    Session s;
    const auto shown = s.player(0);
    Player& player = *shown;
    player.setZoom(1);
    QTest::keyClick(&player, Qt::Key_BracketLeft);
    s.time.now += 1s;
    player.refresh();
    s.expectShows(player, 25, 1);
    EXPECT_TRUE(player.frameLine().endsWith(QStringLiteral("Speed \u00bd\u00d7    Playing")));
    QTest::keyClick(&player, Qt::Key_BracketRight);
    QTest::keyClick(&player, Qt::Key_BracketRight);
    s.time.now += 500ms;
    player.refresh();
    s.expectShows(player, 75, 1); // 50 frames in half a second at 2 ×
}

// Pointing at a pixel tells its two cells, their bytes, its texel, colour and code, as
// invmap-tables --explain does; a click pins it as the frames go on, a second lets go.
TEST(Player, PointingAtAPixelExplainsIt) {
    Session s;
    const auto shown = s.player(24);
    Player& player = *shown;
    player.setZoom(3);
    QTest::keyClick(&player, Qt::Key_Space);
    auto* view = player.findChild<QWidget*>(QStringLiteral("frameView"));
    ASSERT_NE(view, nullptr);
    const QPoint corner((view->width() - 3 * FrameWidth) / 2,
                        (view->height() - 3 * FrameHeight) / 2);
    const auto at = [&](int x, int y) { return corner + QPoint(3 * x + 1, 3 * y + 2); };
    const auto explained = [&](std::int32_t counter, int x, int y) {
        return qtText(pixelLine(pixelSource(s.run->state->frameTables, counter, x, y),
                                s.run->state->tables.palette));
    };
    for (const QPoint pixel : {QPoint(0, 0), QPoint(159, 64), QPoint(37, 11), QPoint(2, 40)}) {
        QTest::mouseMove(view, at(pixel.x(), pixel.y()));
        EXPECT_EQ(player.pixelExplanation(), explained(24, pixel.x(), pixel.y()));
    }
    QTest::mouseClick(view, Qt::RightButton, {}, at(37, 11));
    QTest::mouseMove(view, at(37, 11));
    EXPECT_EQ(player.pixelExplanation(), QStringLiteral("Pinned ") + explained(24, 37, 11))
        << "pointed at, the pinned pixel is told as pinned";
    QTest::mouseMove(view, at(2, 40));
    EXPECT_EQ(player.pixelExplanation(), explained(24, 2, 40)) << "another pointed at";
    QTest::mouseMove(view, corner - QPoint(1, 1)); // off the frame
    QTest::keyClick(&player, Qt::Key_Right);
    EXPECT_EQ(player.pixelExplanation(), QStringLiteral("Pinned ") + explained(25, 37, 11));
    QTest::mouseClick(view, Qt::RightButton, {}, at(37, 11));
    QTest::mouseMove(view, corner - QPoint(1, 1));
    EXPECT_TRUE(player.pixelExplanation().startsWith(QStringLiteral("Point at a pixel")));
}

// On a screen scaled to 200 %, the zoom counts device pixels: each frame pixel is zoom x zoom of
// them, exactly, odd zooms too, and the player opens at the largest zoom that fits.
TEST(ScaledScreen, ThePlayersZoomCountsDevicePixels) {
    if (QGuiApplication::primaryScreen()->devicePixelRatio() < 2)
        GTEST_SKIP() << "run with QT_SCALE_FACTOR=2";
    Session s;
    const auto shown = s.player(24);
    Player& player = *shown;
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    EXPECT_EQ(player.zoom(), openingZoom(screen.width(), screen.height(), 2.0));
    EXPECT_GT(player.zoom(), openingZoom(screen.width(), screen.height()));
    QTest::keyClick(&player, Qt::Key_Space);
    for (const int zoom : {3, 5, 2}) {
        player.setZoom(zoom);
        QTest::qWait(20);
        s.expectShows(player, player.counter(), zoom);
        EXPECT_EQ(player.picture().size(), QSize(FrameWidth, FrameHeight) * zoom);
    }
}

// The player explains itself: its keys are written in it; a click pauses and resumes, the
// wheel zooms, F11 fills the screen; Escape and Ctrl+W close it.
TEST(Player, TakesTheMouseAndTellsItsKeys) {
    Session s;
    const auto shown = s.player(24);
    Player& player = *shown;
    const auto* keys = player.findChild<QLabel*>(QStringLiteral("playerKeys"));
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->text(), qtText(playerKeysLegend()));
    EXPECT_TRUE(keys->isVisible());
    auto* view = player.findChild<QWidget*>(QStringLiteral("frameView"));
    const QPoint middle = view->rect().center();
    ASSERT_TRUE(player.isPlaying());
    QTest::mouseClick(view, Qt::LeftButton, {}, middle);
    EXPECT_FALSE(player.isPlaying());
    QTest::mouseClick(view, Qt::LeftButton, {}, middle);
    EXPECT_TRUE(player.isPlaying());
    player.setZoom(3);
    const auto wheel = [&](int delta) {
        QWheelEvent event(middle, view->mapToGlobal(middle), {}, {0, delta}, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &event);
    };
    wheel(120);
    EXPECT_EQ(player.zoom(), 4);
    wheel(-120);
    wheel(-60);
    EXPECT_EQ(player.zoom(), 3) << "half a notch is no zoom yet";
    wheel(-60);
    EXPECT_EQ(player.zoom(), 2);
    s.expectShows(player, player.counter(), 2);
    QTest::keyClick(&player, Qt::Key_F11);
    EXPECT_TRUE(player.windowState() & Qt::WindowFullScreen);
    QTest::keyClick(&player, Qt::Key_F11);
    EXPECT_FALSE(player.windowState() & Qt::WindowFullScreen);
    for (const QKeySequence& close :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        player.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&player));
        player.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&player));
        QTest::keySequence(&player, close);
        EXPECT_FALSE(player.isVisible()) << close.toString().toStdString();
    }
}

// Escape in the counter field gives the keys back to the player, which a second one closes.
TEST(Player, EscapeLeavesTheCounterFieldFirst) {
    Session s;
    const auto shown = s.player(0);
    Player& player = *shown;
    player.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&player));
    QTest::keyClick(&player, Qt::Key_G, Qt::ControlModifier);
    auto* field = player.findChild<QLineEdit*>(QStringLiteral("counterField"));
    ASSERT_TRUE(field->hasFocus());
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(field->hasFocus());
    EXPECT_TRUE(player.isVisible());
    QTest::keyClick(&player, Qt::Key_Escape);
    EXPECT_FALSE(player.isVisible());
}

// The main window's keys work while the player is in front: F5 reads the image again, F1 lists
// the keys, Ctrl+T shows the texture.
TEST(Player, TheMainWindowsKeysWorkInIt) {
    Session s;
    s.run->form.menuActions()[MenuCommand::Play]->trigger();
    Player* player = s.run->form.player();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(player));
    player->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(player));
    std::filesystem::remove(s.dir / "tex");
    QTest::keyClick(player, Qt::Key_F5);
    EXPECT_TRUE(std::filesystem::exists(s.dir / "tex")) << "F5 read the image again";
    bool listed = false;
    {
        DialogAnswers answers({[&listed](QWidget* modal) {
            listed = modal->windowTitle() == qtText(windowTitleOf(MenuCommand::Shortcuts));
            modal->close();
        }});
        player->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(player));
        QTest::keyClick(player, Qt::Key_F1);
    }
    EXPECT_TRUE(listed);
    player->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(player));
    QTest::keyClick(player, Qt::Key_T, Qt::ControlModifier);
    ASSERT_NE(s.run->form.textureView(), nullptr);
    EXPECT_TRUE(s.run->form.textureView()->isVisible());
    const QList<QAction*> inPlayer = player->actions();
    for (QAction* action : {s.run->form.menuActions()[MenuCommand::ExportPreview],
                            s.run->form.menuActions()[MenuCommand::Open]})
        EXPECT_TRUE(inPlayer.contains(action)) << action->text().toStdString();
}

// File > Compare with a screenshot... finds the frame among every counter, nearest the window's
// counter, shows it in the player, paused at that counter, exactly the pixels that differ in green,
// and tells the result under the frame.
TEST(Player, ComparesAScreenshotInThePlayer) {
    Session s;
    const GeneratorState& state = *s.run->state;
    const TargetScreenshot shot =
        targetScreenshot(state.frameTables, state.tables.palette, state.tables.codes, 40, 2);
    std::vector<QPoint> changed;
    for (const auto& [x, y] : shot.changed)
        changed.emplace_back(x, y);
    ASSERT_EQ(changed.size(), 3u);
    writeBytes(s.dir / "shot.png", qPngBytes(shot.picture));
    {
        DialogAnswers answers({choose(s.dir / "shot.png", s.dir.scratch.path()), compareWith()});
        s.run->form.menuActions()[MenuCommand::Compare]->trigger();
        EXPECT_TRUE(answers.allUsed());
    }
    Player* player = s.run->form.player();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([player] { return player->framesDrawn() > 0; })) << "seen";
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->counter(), 40);
    EXPECT_TRUE(player->comparisonText().startsWith(
        QStringLiteral("counter 40 at (3, 5), zoom 2: 3 of the ")))
        << player->comparisonText().toStdString();
    const QImage picture = player->picture();
    // The difference: the frame in the target's colours, as the comparison draws it.
    const QImage expected = expectedPicture(
        s.run->state->tables.inversion, targetColours(s.run->state->tables.palette, CodeZeroColour),
        40, player->zoom());
    std::vector<QPoint> marked;
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x) {
            const QPoint at(x * player->zoom(), y * player->zoom());
            if (picture.pixel(at) == expected.pixel(at))
                continue;
            EXPECT_EQ(picture.pixel(at), qRgb(0x00, 0xFF, 0x00)) << x << "," << y;
            marked.emplace_back(x, y);
        }
    EXPECT_EQ(marked, changed);
    EXPECT_TRUE(player->comparisonText().endsWith(QStringLiteral("Showing the difference (V)")));
    // V paints each view of the comparison in turn, exactly, and names it.
    const Comparison compared =
        compareScreenshotFile(s.dir / "shot.png", state.frameTables, state.tables.codes, {40, 1});
    ASSERT_TRUE(compared.found());
    const std::optional<FrameMatch>& match = compared.best;
    for (ComparisonView view :
         {ComparisonView::Screenshot, ComparisonView::Expected, ComparisonView::Difference}) {
        QTest::keyClick(player, Qt::Key_V);
        const Frame frame =
            comparisonViewFrame(state.frameTables, state.tables.palette, *match, view);
        const QImage shown = player->picture();
        int wrong = 0;
        for (int y = 0; y < FrameHeight; ++y)
            for (int x = 0; x < FrameWidth; ++x) {
                const Rgb p = frame.at(x, y);
                wrong += shown.pixel(x * player->zoom(), y * player->zoom()) != qRgb(p.r, p.g, p.b);
            }
        EXPECT_EQ(wrong, 0) << comparisonViewName(view);
        EXPECT_TRUE(player->comparisonText().endsWith(
            QStringLiteral("Showing the %1 (V)").arg(QLatin1String(comparisonViewName(view)))))
            << player->comparisonText().toStdString();
    }
    QTest::keyClick(player, Qt::Key_Right);
    s.expectShows(*player, 41, player->zoom()); // the marks belong to the frame compared
}
