// invmap.exe's View > Texture on a drawing whose one texel is partly transparent at its sample
// point, and the tip of the texel the pointer is on.
#include "Text.h"
#include "TextureView.h"
#include "Unit1.h"
#include "form_fixture.h"
#include "png_fixture.h"
#include "support.h"
#include "texture.h"

#include <gtest/gtest.h>

using namespace testing_support;
using namespace win32_fixture;

namespace {

constexpr int Faded = 19; // row 2, column 3: read with row and column swapped, texel 26

// The window started on the faded drawing saved as a PNG, its texture view open.
struct FadedWindow {
    FadedWindow() {
        const Bytes png = rgbaPngOf(fadedCredits(Faded));
        writeBytes(here.dir / "credits3.png",
                   std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
        shown = std::make_unique<Shown>(StartFolder{here.dir / "credits3.png", {}});
        shown->form->ShowTexture();
        view = shown->form->textureView();
        shown->pump();
        samples = textureSamples(shown->state->tables.credits);
    }
    WorkingDir here{false};
    std::unique_ptr<Shown> shown;
    TextureView* view = nullptr;
    TextureSamples samples;
};

std::uint32_t packedColour(TColor colour) {
    return static_cast<std::uint32_t>(redOf(colour)) << 16 |
           static_cast<std::uint32_t>(greenOf(colour)) << 8 | blueOf(colour);
}

} // namespace

// A target colour whose alpha was dropped: framed in magenta, listed under the texels with its
// alpha, and told in the status bar's short check.
TEST(Win32Texture, ATexelWhoseAlphaWasDroppedIsFramedAndListed) {
    FadedWindow s;
    ASSERT_NE(s.view, nullptr);
    const SamplePoint& faded = s.samples.points[Faded];
    ASSERT_EQ(faded.alpha, 128) << "the fixture's partial alpha is read";
    ASSERT_NE(faded.code, 0) << "a target colour";
    EXPECT_EQ(s.view->pointsText(), wide(samplePointText(faded)));
    EXPECT_TRUE(s.view->pointsText().ends_with(L", alpha 128"));
    EXPECT_EQ(s.shown->form->statusPart(2),
              L"All 64 texels are target colours, alpha dropped at 1 sample point");
    RECT grid;
    GetClientRect(s.view->grid(), &grid);
    const std::vector<std::uint32_t> drawn = paintedPixels(s.view->grid(), grid.right, grid.bottom);
    const int cell = grid.right / 8;
    for (const int t : {Faded, 26, 0}) {
        // On the magenta frame's left side, halfway down.
        const std::size_t x = static_cast<std::size_t>(t % 8 * cell + 2 * cell / 40);
        const std::size_t y = static_cast<std::size_t>(t / 8 * cell + cell / 2);
        EXPECT_EQ(drawn[y * static_cast<std::size_t>(grid.right) + x],
                  t == Faded ? 0xFF00FFu : packedColour(s.samples.points[t].colour))
            << t;
    }
}

// The pointer on a cell tells that cell's texel in the tip: its row and column as drawn,
// wherever in the cell it is; off the texels, nothing.
TEST(Win32Texture, ThePointerOnACellTellsItsTexel) {
    FadedWindow s;
    ASSERT_NE(s.view, nullptr);
    RECT grid;
    GetClientRect(s.view->grid(), &grid);
    const int cell = grid.right / 8;
    const auto pointAt = [&](int x, int y) {
        SendMessageW(s.view->grid(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        return s.view->tipText();
    };
    const struct {
        int column, row, x, y; // the pointer within the cell
    } cases[] = {
        {3, 2, cell / 2, cell / 2},     // the faded texel
        {2, 3, 1, cell - 2},            // the one a swap would tell
        {7, 0, cell - 1, 0},            // the top row's last
        {0, 7, 0, cell - 1},            // the left column's last
        {5, 6, cell / 3, 2 * cell / 3}, // and one of no symmetry
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.column * 10 + k.row);
        const int t = k.row * 8 + k.column, swapped = k.column * 8 + k.row;
        ASSERT_NE(samplePointText(s.samples.points[t]), samplePointText(s.samples.points[swapped]))
            << "the fixture tells the two apart";
        EXPECT_EQ(pointAt(k.column * cell + k.x, k.row * cell + k.y),
                  wide(samplePointText(s.samples.points[t])));
    }
    EXPECT_EQ(pointAt(grid.right + 3, 5), L"") << "off the texels";
}
