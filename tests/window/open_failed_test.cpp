// Ctrl+O on an image that does not read, while another is loaded: what the report says of the
// way on is what the window then does.
#include "fake_window_view.h"
#include "startup_run.h"
#include "support.h"
#include "window_actions.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

using namespace testing_support;

// The report names the image chosen, not the one loaded before, and says F5 and its saves read
// it; so they do, and Open... taken asks again from its folder.
TEST(OpenFailed, TheWayOnIsTrueOfTheImageChosen) {
    ScratchDir dir;
    std::filesystem::create_directory(dir / "art");
    writeBytes(dir / "credits3.bmp", bitmapBytes(asymmetricCredits()));
    writeBytes(dir / "art" / "broken.bmp", bitmapBytes(asymmetricCredits()).substr(0, 60));
    StartFolder start{dir.path(), {}};
    FakeWindowView view;
    auto state = std::make_unique<GeneratorState>();
    WindowActions actions(*state, start, view);
    actions.startUp();
    ASSERT_TRUE(view.reports.empty());
    view.files = {FileAnswer{dir / "art" / "broken.bmp", 1}, std::nullopt};
    view.ways = {WayOn::Open};
    view.events.clear();
    actions.run(MenuCommand::Open);

    ASSERT_EQ(view.reports.size(), 1u);
    const ErrorReport& report = view.reports[0];
    EXPECT_EQ(report.text.rfind("\"broken.bmp\": ", 0), 0u) << report.text;
    EXPECT_EQ(report.informative.rfind("invmap reads broken.bmp again once it is saved there, as "
                                       "F5 does; Open\u2026 (Ctrl+O) reads another bitmap or PNG.",
                                       0),
              0u)
        << report.informative;
    ASSERT_FALSE(report.ways.empty());
    EXPECT_EQ(report.ways[0].label, "&Open\u2026");
    // Open... taken: asked from the chosen image's folder, and cancelled.
    ASSERT_EQ(view.fileQuestions.size(), 2u);
    EXPECT_EQ(view.fileQuestions[1].start, absoluteFolder(dir / "art"));
    // Its saves are watched, and F5 reads it once it is saved whole.
    EXPECT_NE(std::find(view.events.begin(), view.events.end(), "watch: broken.bmp"),
              view.events.end());
    EXPECT_EQ(actions.place().image, dir / "art" / "broken.bmp");
    EXPECT_EQ(state->tables.palette, Palette{}) << "the image before is not kept";
    const Picture white{64, 64, std::vector<Rgb32>(64 * 64, 0xFFFFFFFF)};
    writeBytes(dir / "art" / "broken.bmp", bitmapBytes(white));
    actions.reload();
    EXPECT_EQ(state->tables.palette, paletteOf(white));
    EXPECT_EQ(view.reports.size(), 1u);
}
