// What lies around the client area: the menu bar above it, the status bar below it, and the
// scrolling that keeps every control within reach on a small screen.
#include "StatusReport.h"
#include "TextureView.h"
#include "credits_template.h"
#include "dialog_answers.h"
#include "target_palette.h"
#include "texture_view.h"
#include "window_support.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <gtest/gtest.h>

using namespace testing_support;

TEST(MenuBar, EveryItemHasAMnemonicAndTheStandardKeys) {
    ScratchWorkingDir dir;
    writeBytes(dir / "credits3.bmp", qBitmapBytes(asymmetricCredits(448, 320)));
    Started run;
    const struct {
        const char* menu;
        QStringList items;
    } menus[] = {
        {"&File",
         {"&New credits image\u2026 Ctrl+N", "&Open\u2026 Ctrl+O", "Start from the &sample\u2026 ",
          "&Reload F5", "&Export preview\u2026 Ctrl+E", "&Compare with a screenshot\u2026 ",
          "Save the target &palette\u2026 ", "&Quit Ctrl+Q"}},
        {"&View", {"Reload on &save ", "&Play Ctrl+P", "&Texture Ctrl+T"}},
        {"&Help", {"&Keyboard shortcuts F1", "&About invmap "}},
    };
    const QList<QAction*> top = run.form.menuBar()->actions();
    ASSERT_EQ(top.size(), 3);
    for (int m = 0; m < 3; ++m) {
        EXPECT_EQ(top[m]->text(), QString::fromUtf8(menus[m].menu));
        QStringList items;
        for (const QAction* item : top[m]->menu()->actions())
            if (!item->isSeparator())
                items << item->text() + QLatin1Char(' ') +
                             item->shortcut().toString(QKeySequence::PortableText);
        EXPECT_EQ(items, menus[m].items);
    }
    EXPECT_TRUE(run.form.menuActions()[MenuCommand::ReloadOnSave]->isCheckable());
    EXPECT_TRUE(run.form.menuActions()[MenuCommand::ReloadOnSave]->isChecked()) << "on by default";
}

// The menu bar is the menu's table: each item in its menu and order, its label with its
// mnemonic, its key, on or off where the table says so, and its command run when chosen.
TEST(MenuBar, IsTheMenusTable) {
    ScratchWorkingDir dir;
    writeBytes(dir / "credits3.bmp", qBitmapBytes(asymmetricCredits(448, 320)));
    Started run;
    const QList<QAction*> top = run.form.menuBar()->actions();
    const std::vector<const char*> menus = menuNames();
    ASSERT_EQ(top.size(), static_cast<qsizetype>(menus.size()));
    std::size_t row = 0;
    for (qsizetype m = 0; m < top.size(); ++m) {
        EXPECT_EQ(top[m]->text(), QString::fromUtf8(menus[m]));
        bool separated = false;
        for (const QAction* action : top[m]->menu()->actions()) {
            if (action->isSeparator()) {
                separated = true;
                continue;
            }
            ASSERT_LT(row, MenuItems.size());
            const MenuItem& item = MenuItems[row++];
            SCOPED_TRACE(item.label);
            EXPECT_EQ(QString::fromUtf8(item.menu), top[m]->text());
            EXPECT_EQ(action->text(), QString::fromUtf8(item.label));
            EXPECT_EQ(action->shortcut().toString(QKeySequence::PortableText),
                      QString::fromStdString(keyName(item.key)));
            EXPECT_EQ(action->isCheckable(), item.checkable);
            EXPECT_EQ(separated, item.separatorBefore);
            separated = false;
        }
    }
    EXPECT_EQ(row, MenuItems.size());
}

TEST(MenuBar, CtrlQQuitsAndF1ListsTheKeys) {
    ScratchWorkingDir dir;
    writeBytes(dir / "credits3.bmp", qBitmapBytes(asymmetricCredits(448, 320)));
    Started run;
    QString listed;
    {
        DialogAnswers answers({[&listed](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            listed = box->text();
            box->button(QMessageBox::Close)->click();
        }});
        pressKey(run.form, Qt::Key_F1);
        EXPECT_TRUE(answers.allUsed());
    }
    for (const char* key :
         {"Ctrl+O", "F5", "Ctrl+E", "Ctrl+Q", "Ctrl+P", "F1", "Tab", "Return", "Space", "Home"})
        EXPECT_TRUE(listed.contains(QLatin1String(key))) << key << " in " << listed.toStdString();
    EXPECT_TRUE(listed.contains(QStringLiteral("Open"))) << "each key with what it does";

    {
        DialogAnswers answers({[&listed](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            listed = box->text();
            box->button(QMessageBox::Ok)->click();
        }});
        run.form.menuActions()[MenuCommand::About]->trigger();
        EXPECT_TRUE(answers.allUsed());
    }
    EXPECT_TRUE(listed.contains(QStringLiteral("invmap 1."))) << listed.toStdString();
    EXPECT_TRUE(listed.contains(QStringLiteral("License: MIT")));

    pressKey(run.form, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(run.form.isVisible());
}

// The file worked on, how the start-up ended, and the texture check, after each way it ends.
// File > Save the target palette... writes the five colours in the format chosen by the name,
// beside the credits image by default, and says so.
TEST(MenuBar, SavesTheTargetPalette) {
    ScratchWorkingDir dir;
    writeBytes(dir / "credits3.bmp", qBitmapBytes(asymmetricCredits(448, 320)));
    Started run;
    for (const char* name : {"five.gpl", "five.act"}) {
        DialogAnswers answers({saveAs(dir / name)});
        run.form.menuActions()[MenuCommand::SavePalette]->trigger();
        EXPECT_TRUE(answers.allUsed());
        EXPECT_EQ(readBytes(dir / name), targetPaletteBytes(paletteFormatOf(name))) << name;
        EXPECT_EQ(run.form.status().outcome(),
                  QStringLiteral("The five target colours written to \"%1\"")
                      .arg(QString::fromStdString(displayName(dir / name))));
    }
}

// File > New credits image... writes the image to draw in and works on it at once: every texel a
// target colour. A name without an ending gets that of the kind chosen, and replaces nothing.
TEST(MenuBar, WritesANewCreditsImageAndWorksOnIt) {
    ScratchWorkingDir dir;
    writeBytes(dir / "credits3.bmp", qBitmapBytes(asymmetricCredits(448, 320)));
    Started run;
    {
        DialogAnswers answers({saveAs(dir / "art")});
        run.form.menuActions()[MenuCommand::NewImage]->trigger();
        EXPECT_TRUE(answers.allUsed());
        EXPECT_TRUE(answers.boxes().empty());
    }
    EXPECT_EQ(readBytes(dir / "art.bmp"), templateBitmapBytes());
    EXPECT_EQ(run.form.placeInUse().image.filename(), "art.bmp");
    EXPECT_EQ(run.form.status().textureCheck(), QStringLiteral("All 64 texels are target colours"));
    EXPECT_EQ(run.form.status().outcome(), QStringLiteral("map, mapodd and tex written"));
    writeBytes(dir / "drawn.bmp", std::string("drawn"));
    {
        DialogAnswers answers({saveAs(dir / "drawn"),
                               [](QWidget* modal) { pressButton(modal, QStringLiteral("OK")); }});
        run.form.menuActions()[MenuCommand::NewImage]->trigger();
        ASSERT_EQ(answers.boxes().size(), 1u);
        EXPECT_NE(answers.boxes()[0].text.indexOf(QStringLiteral("File exists")), -1);
    }
    EXPECT_EQ(readBytes(dir / "drawn.bmp"), "drawn");
    EXPECT_EQ(run.form.placeInUse().image.filename(), "art.bmp") << "nothing else changed";
    {
        DialogAnswers answers({saveAs(dir / "paletted", QStringLiteral("PNG images (*.png)"))});
        run.form.menuActions()[MenuCommand::NewImage]->trigger();
        EXPECT_TRUE(answers.allUsed());
    }
    EXPECT_EQ(run.form.placeInUse().image.filename(), "paletted.png")
        << "the ending of the kind chosen";
    EXPECT_EQ(readBytes(dir / "paletted.png").substr(1, 3), "PNG");
}

// View > Texture shows the texels enlarged with their codes, the check in full and every marked
// texel by its pixel and colour; it follows the next start-up.
TEST(TextureWindow, ShowsTheTexelsAndTheCheckInFull) {
    ScratchWorkingDir dir;
    writeBytes(dir / "credits3.bmp", qBitmapBytes(asymmetricCredits(448, 320)));
    Started run;
    run.form.menuActions()[MenuCommand::Texture]->trigger();
    TextureView* view = run.form.textureView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    const TextureSamples samples = textureSamples(bitmapOf(asymmetricCredits(448, 320)));
    QString notes;
    for (const std::string& note : textureNotes(samples))
        notes += QString::fromStdString(note) + QLatin1Char('.');
    EXPECT_EQ(view->checkText(), notes);
    const QStringList points = view->pointsText().split(QLatin1Char('\n'));
    EXPECT_EQ(points.size(), 17) << "every texel that codes 0, not the first eight";
    EXPECT_EQ(points.front(), QStringLiteral("(16,0) #102060, code 0, nearest #000000"));
    EXPECT_EQ(view->texelTip(2), points.front());
    EXPECT_EQ(view->texelTip(0), QString::fromStdString(samplePointText(samples.points[0])));
    // The grid: each texel's square in its colour.
    auto* grid = view->findChild<QWidget*>(QStringLiteral("texelGrid"));
    const QImage drawn = grid->grab().toImage();
    for (const int t : {0, 2, 27, 63}) {
        const QPoint corner(t % 8 * drawn.width() / 8 + 5, t / 8 * drawn.height() / 8 + 5);
        const TColor colour = samples.points[t].colour;
        EXPECT_EQ(drawn.pixel(corner) & 0xFFFFFF,
                  qRgb(redOf(colour), greenOf(colour), blueOf(colour)) & 0xFFFFFF)
            << t;
    }
    writeBytes(dir / "credits3.bmp",
               qBitmapBytes(Picture{64, 64, std::vector<Rgb32>(64 * 64, 0xFFFFFFFF)}));
    run.form.menuActions()[MenuCommand::Reload]->trigger();
    EXPECT_EQ(view->checkText(), QStringLiteral("All 64 texels are target colours."));
    EXPECT_TRUE(view->pointsText().isEmpty());
}

// The upper half of a drawing three pixels off its place: View > Texture marks each mixed block
// with a thin cyan frame inside its square, and no block that is one colour.
TEST(TextureWindow, MarksTheMixedBlocks) {
    const Picture shifted = movedRight(asymmetricCredits(448, 320), 3, 32);
    ScratchWorkingDir dir;
    writeBytes(dir / "credits3.bmp", qBitmapBytes(shifted));
    Started run;
    run.form.menuActions()[MenuCommand::Texture]->trigger();
    TextureView* view = run.form.textureView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    const TextureSamples samples = textureSamples(bitmapOf(shifted));
    // Mixed as the drawing shows it: its 8 x 8 pixels from the sample point not all one colour.
    const auto blockMixed = [&shifted](int t) {
        const int left = t % 8 * 8, top = t / 8 * 8;
        for (int y = top; y < top + 8; ++y)
            for (int x = left; x < left + 8; ++x)
                if (shifted.at(x, y) != shifted.at(left, top))
                    return true;
        return false;
    };
    const QImage drawn = view->findChild<QWidget*>(QStringLiteral("texelGrid"))->grab().toImage();
    const int cell = drawn.width() / 8;
    int mixed = 0, whole = 0;
    for (int t = 0; t < 64; ++t) {
        const SamplePoint& point = samples.points[t];
        // On the frame's left side, halfway down: clear of the magenta frame and of the code.
        const QPoint side(t % 8 * cell + MixedBlockMarkInset * cell / 40, t / 8 * cell + cell / 2);
        const QRgb expected =
            blockMixed(t)
                ? MixedBlockMarkRgb
                : qRgb(redOf(point.colour), greenOf(point.colour), blueOf(point.colour)) & 0xFFFFFF;
        EXPECT_EQ(drawn.pixel(side) & 0xFFFFFF, expected) << t;
        ++(blockMixed(t) ? mixed : whole);
    }
    EXPECT_GT(mixed, 0);
    EXPECT_GT(whole, 0) << "the fixture keeps some blocks whole";
}

TEST(StatusBar, TellsTheFileTheOutcomeAndTheTextureCheck) {
    Picture target = asymmetricCredits(448, 320);
    for (Rgb32& pixel : target.pixels)
        if (colourCode(tcolorFromRgb32(pixel)) == 0)
            pixel = 0xFFFFFFFF;
    const QString asymmetricNote = QStringLiteral(
        "17 of the 64 texels are none of the five target colours and code 0: (16,0) #102060, "
        "nearest #000000; (32,0) #22AA44, nearest #AA5555; (8,8) #102060, nearest #000000; (24,8) "
        "#22AA44, nearest #AA5555; (32,16) #102060, nearest #000000; (48,16) #22AA44, nearest "
        "#AA5555; (32,24) #102060, nearest #000000; (48,24) #22AA44, nearest #AA5555 and 9 more");
    const QString asymmetricShort = QStringLiteral("17 of the 64 texels code 0");
    enum Setup { Asymmetric, TargetOnly, TexBlocked, NoCredits };
    const QString allTarget = QStringLiteral("All 64 texels are target colours");
    const struct {
        Setup setup;
        const char* outcome; // '@' the scratch folder
        QString texture, tip;
    } cases[] = {
        {Asymmetric, "map, mapodd and tex written", asymmetricShort, asymmetricNote},
        {TargetOnly, "map, mapodd and tex written", allTarget, allTarget},
        {TexBlocked, "\"tex\": Is a directory", asymmetricShort, asymmetricNote},
        {NoCredits, "\"credits3.bmp\": No such file or directory", "", ""}, // the place shows @
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.outcome);
        ScratchWorkingDir dir;
        if (k.setup != NoCredits)
            writeBytes(dir / "credits3.bmp",
                       qBitmapBytes(k.setup == TargetOnly ? target : asymmetricCredits(448, 320)));
        if (k.setup == TexBlocked)
            std::filesystem::create_directory(dir / "tex");
        MessageBoxAnswerer answerer;
        Started run;
        const QString here = qPath(dir.scratch);
        EXPECT_EQ(run.form.status().place(), here + QStringLiteral("/credits3.bmp"));
        EXPECT_EQ(run.form.status().outcome(),
                  QString::fromUtf8(k.outcome).replace(QLatin1Char('@'), here));
        EXPECT_EQ(run.form.status().textureCheck(), k.texture);
        const auto* texture =
            run.form.statusBar()->findChild<QLabel*>(QStringLiteral("statusTexture"));
        EXPECT_EQ(texture->toolTip(), k.tip) << "the whole check, however narrow the bar";
        run.form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&run.form));
        EXPECT_GE(texture->contentsRect().width(),
                  texture->fontMetrics().horizontalAdvance(k.texture))
            << "the short check shown whole at the window's width";
        if (!k.texture.isEmpty()) {
            // Where the bar has no room for it whole, none of it is drawn: never a cut word.
            auto* narrow = const_cast<QLabel*>(texture);
            const QSize was = narrow->size();
            narrow->resize(narrow->fontMetrics().horizontalAdvance(k.texture) / 2, was.height());
            const QImage drawn = narrow->grab().toImage();
            narrow->resize(was);
            bool blank = true;
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x)
                    blank = blank && drawn.pixel(x, y) == drawn.pixel(0, 0);
            EXPECT_TRUE(blank) << "a part of the check drawn in half its width";
        }
    }
}

// The short form names the first cause before the count; the tip and View > Texture tell the
// whole check, the cause first: a 16-bit file, and a drawing off its place.
TEST(StatusBar, TheTextureCheckTellsWhy) {
    Picture target = asymmetricCredits(448, 320);
    for (Rgb32& pixel : target.pixels)
        if (colourCode(tcolorFromRgb32(pixel)) == 0)
            pixel = 0xFFFFFFFF;
    const Picture shifted = movedRight(target, 3, target.height);
    const struct {
        const char* name;
        Bytes file;
        QString shortStart, fullStart;
    } cases[] = {
        {"16-bit",
         bmpOf(target, {.bitCount = 16, .compression = 3, .masks = {0xF800, 0x7E0, 0x1F}}),
         QStringLiteral("16-bit file: "),
         QStringLiteral("The image has 16 bits a pixel (5-6-5), which cannot hold #AA0055, "
                        "#AA5555 and #FFAAAA exactly: save it at 24 bits or indexed")},
        {"shifted", bmpOf(shifted, {}), QStringLiteral("blocks mixed: "),
         QStringLiteral("of the 64 texel blocks are not one colour")},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ScratchWorkingDir dir;
        writeBytes(dir / "credits3.bmp", k.file);
        Started run;
        EXPECT_TRUE(run.form.status().textureCheck().startsWith(k.shortStart))
            << run.form.status().textureCheck().toStdString();
        const auto* texture =
            run.form.statusBar()->findChild<QLabel*>(QStringLiteral("statusTexture"));
        const QString firstNote = texture->toolTip().section(QLatin1Char('\n'), 0, 0);
        EXPECT_TRUE(firstNote.contains(k.fullStart)) << texture->toolTip().toStdString();
        run.form.menuActions()[MenuCommand::Texture]->trigger();
        TextureView* view = run.form.textureView();
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->checkText().section(QLatin1Char('\n'), 0, 0).contains(k.fullStart))
            << view->checkText().toStdString();
    }
}

// The bars lie outside the client area: the menu bar above it, the status bar below.
TEST(StatusBar, TheBarsLieAroundTheClientArea) {
    ScratchWorkingDir dir;
    writeBytes(dir / "credits3.bmp", qBitmapBytes(asymmetricCredits(448, 320)));
    Started run;
    run.form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&run.form));
    const QRect client(run.form.clientArea()->mapTo(&run.form, QPoint(0, 0)),
                       run.form.clientArea()->size());
    EXPECT_LE(run.form.menuBar()->geometry().bottom(), client.top());
    EXPECT_EQ(client.left(), 0);
    EXPECT_GE(run.form.statusBar()->geometry().top(),
              run.form.centralWidget()->geometry().bottom());
}

// A screen smaller than the window: the window fits the screen's available area, and every
// control, the last in the tab order too, can be scrolled into view and reached.
TEST(SmallScreen, TheClientAreaScrollsSoEveryControlIsReached) {
    ScratchWorkingDir dir;
    writeBytes(dir / "credits3.bmp", qBitmapBytes(asymmetricCredits(448, 320)));
    Started run;
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const int bars =
        run.form.menuBar()->sizeHint().height() + run.form.statusBar()->sizeHint().height();
    if (available.height() >= 691 + bars)
        GTEST_SKIP() << "the screen (" << available.height() << " high) fits the whole window";
    run.form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&run.form));
    EXPECT_LE(run.form.height(), available.height() - (691 - 657));
    auto* scroller = qobject_cast<QScrollArea*>(run.form.centralWidget());
    ASSERT_NE(scroller, nullptr);
    EXPECT_TRUE(scroller->verticalScrollBar()->isVisible());
    const auto visible = [&](QWidget* control) {
        const QRect inViewport(control->mapTo(scroller->viewport(), QPoint(0, 0)), control->size());
        return scroller->viewport()->rect().contains(inViewport);
    };
    EXPECT_FALSE(visible(run.form.CheckBox1));
    run.form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&run.form));
    run.form.MaskEdit1->setFocus();
    QTest::keyClick(run.form.MaskEdit1, Qt::Key_Tab);
    EXPECT_TRUE(run.form.CheckBox1->hasFocus());
    EXPECT_TRUE(visible(run.form.CheckBox1)) << "scrolled into view by the focus";
    QTest::keyClick(run.form.CheckBox1, Qt::Key_Space);
    EXPECT_TRUE(run.form.CheckBox1->isChecked());
}
