// View > Texture on a drawing whose one texel is partly transparent at its sample point, and the
// tip of the texel the pointer is on.
#include "QtPaths.h"
#include "StatusReport.h"
#include "TextureView.h"
#include "png_fixture.h"
#include "texture_view.h"
#include "window_support.h"

#include <QHelpEvent>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

constexpr int Faded = 19; // row 2, column 3: read with row and column swapped, texel 26

struct Shown {
    Shown() {
        const Bytes png = rgbaPngOf(fadedCredits(Faded));
        writeBytes(dir / "credits3.png",
                   std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
        form = std::make_unique<TForm1>(*state, startFolderOf({QStringLiteral("credits3.png")}));
        form->menuActions()[MenuCommand::Texture]->trigger();
        view = form->textureView();
        EXPECT_NE(view, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view));
        grid = view->findChild<QWidget*>(QStringLiteral("texelGrid"));
        samples = textureSamples(state->tables.credits);
    }
    // The tip shown with the pointer at `at` in the grid.
    QString tipAt(QPoint at) const {
        QHelpEvent help(QEvent::ToolTip, at, grid->mapToGlobal(at));
        QApplication::sendEvent(grid, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
    ScratchWorkingDir dir;
    std::unique_ptr<GeneratorState> state = std::make_unique<GeneratorState>();
    std::unique_ptr<TForm1> form;
    TextureView* view = nullptr;
    QWidget* grid = nullptr;
    TextureSamples samples;
};

} // namespace

// A target colour whose alpha was dropped: framed in magenta, listed under the texels with its
// alpha, and told in the status bar's short check.
TEST(TextureAlpha, ATexelWhoseAlphaWasDroppedIsFramedAndListed) {
    Shown s;
    ASSERT_NE(s.view, nullptr);
    const SamplePoint& faded = s.samples.points[Faded];
    ASSERT_EQ(faded.alpha, 128) << "the fixture's partial alpha is read";
    ASSERT_NE(faded.code, 0) << "a target colour";
    EXPECT_EQ(s.view->pointsText(), qtText(samplePointText(faded)));
    EXPECT_TRUE(s.view->pointsText().endsWith(QStringLiteral(", alpha 128")));
    EXPECT_EQ(s.form->status().textureCheck(),
              QStringLiteral("All 64 texels are target colours, alpha dropped at 1 sample point"));
    const QImage drawn = s.grid->grab().toImage();
    const int cell = drawn.width() / 8;
    for (const int t : {Faded, 26, 0}) {
        // On the magenta frame's left side, halfway down.
        const QRgb side = drawn.pixel(t % 8 * cell + 2 * cell / 40, t / 8 * cell + cell / 2);
        const TColor colour = s.samples.points[t].colour;
        EXPECT_EQ(side & 0xFFFFFF,
                  t == Faded ? qRgb(255, 0, 255) & 0xFFFFFF
                             : qRgb(redOf(colour), greenOf(colour), blueOf(colour)) & 0xFFFFFF)
            << t;
    }
}

// The pointer on a cell tells that cell's texel: its row and column as drawn, wherever in the
// cell it is; off the texels, no tip.
TEST(TextureAlpha, ThePointerOnACellTellsItsTexel) {
    Shown s;
    ASSERT_NE(s.view, nullptr);
    const int cell = s.grid->width() / 8;
    const struct {
        int column, row;
        QPoint within;
    } cases[] = {
        {3, 2, {cell / 2, cell / 2}},     // the faded texel
        {2, 3, {1, cell - 2}},            // the one a swap would tell
        {7, 0, {cell - 1, 0}},            // the top row's last
        {0, 7, {0, cell - 1}},            // the left column's last
        {5, 6, {cell / 3, 2 * cell / 3}}, // and one of no symmetry
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.column * 10 + k.row);
        const int t = k.row * 8 + k.column, swapped = k.column * 8 + k.row;
        ASSERT_NE(samplePointText(s.samples.points[t]), samplePointText(s.samples.points[swapped]))
            << "the fixture tells the two apart";
        EXPECT_EQ(s.tipAt(QPoint(k.column * cell, k.row * cell) + k.within),
                  qtText(samplePointText(s.samples.points[t])));
    }
}
