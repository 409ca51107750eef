// The window's actions where the front-end offers the files it writes to download (a page): the
// outcomes say so, each file written for the user is offered once written, and a file the
// front-end could not hand over is reported with the ways on.
#include "fake_window_view.h"
#include "file_error.h"
#include "reload_rule.h"
#include "support.h"
#include "table_runs.h"
#include "target_palette.h"
#include "window_actions.h"

#include <gtest/gtest.h>
#include <memory>

using namespace testing_support;

namespace {

struct DownloadingView : FakeWindowView {
    std::vector<std::filesystem::path> offered;
    std::string note;
    bool offersDownloads() const override { return true; }
    void offer(const std::filesystem::path& file) override { offered.push_back(file); }
    std::string placeNote() const override { return note; }
};

struct Page {
    explicit Page(const std::filesystem::path& dir) : start{dir, {}} {}
    StartFolder start;
    DownloadingView view;
    std::unique_ptr<GeneratorState> state = std::make_unique<GeneratorState>();
    WindowActions actions{*state, start, view};
};

void writeCredits(const std::filesystem::path& file) {
    writeBytes(file, bitmapBytes(asymmetricCredits()));
}

using Files = std::vector<std::filesystem::path>;

} // namespace

// A start-up offers its three tables once written, and says they are ready to download; one
// that fails offers none.
TEST(Downloads, AStartUpOffersItsTables) {
    ScratchDir dir;
    writeCredits(dir / "credits3.bmp");
    Page page(dir.path());
    page.actions.startUp();
    EXPECT_EQ(page.view.offered, (Files{dir / "map", dir / "mapodd", dir / "tex"}));
    EXPECT_EQ(readBytes(page.view.offered.at(0)), goodRun().map);
    EXPECT_EQ(page.view.part(StatusPart::Outcome), "map, mapodd and tex ready to download");
    page.view.offered.clear();
    writeBytes(dir / "credits3.bmp", std::string("BM half"));
    page.actions.reload();
    EXPECT_TRUE(page.view.offered.empty());
    EXPECT_EQ(page.view.reports.size(), 1u);
}

// The palette is offered under the name alone, as the folder is none the user sees.
TEST(Downloads, ThePaletteIsOfferedByItsName) {
    ScratchDir dir;
    writeCredits(dir / "credits3.bmp");
    Page page(dir.path());
    page.actions.startUp();
    page.view.offered.clear();
    page.view.files = {FileAnswer{dir / "five.act", 3}};
    page.actions.guarded([&] { page.actions.saveTargetPalette(); });
    EXPECT_EQ(page.view.offered, Files{dir / "five.act"});
    EXPECT_EQ(readBytes(dir / "five.act"), targetPaletteBytes(PaletteFormat::Photoshop));
    EXPECT_EQ(page.view.part(StatusPart::Outcome),
              "The five target colours ready to download as \"five.act\"");
}

// A new credits image is offered after the tables of the start-up on it.
TEST(Downloads, ANewImageIsOfferedAfterItsTables) {
    ScratchDir dir;
    Page page(dir.path());
    page.view.files = {FileAnswer{dir / "art", 2}};
    page.actions.newCreditsImage();
    EXPECT_EQ(page.view.offered,
              (Files{dir / "map", dir / "mapodd", dir / "tex", dir / "art.png"}));
    EXPECT_TRUE(page.view.reports.empty());
}

// A file the front-end could not hand over is reported as a start-up whose place did not
// settle: its reason in the status bar, and the ways on where no image was read.
TEST(Downloads, AFileNotHandedOverIsReportedWithTheWaysOn) {
    ScratchDir dir;
    Page page(dir.path());
    page.view.sample = dir / "installed" / "credits3.bmp";
    const FileError error("art folder", "Is a directory");
    page.actions.openFailed(error);
    EXPECT_EQ(page.view.part(StatusPart::Outcome), error.what());
    ASSERT_EQ(page.view.reports.size(), 1u);
    std::vector<WayOn> ways;
    for (const WayOnButton& button : page.view.reports[0].ways)
        ways.push_back(button.way);
    EXPECT_EQ(ways, (std::vector<WayOn>{WayOn::Open, WayOn::NewImage, WayOn::Sample}));
    EXPECT_TRUE(page.view.reports[0].informative.starts_with(
        "Open\u2026 (Ctrl+O) reads another bitmap or PNG, and so does one dropped here."));
    EXPECT_TRUE(page.view.offered.empty());
}

// What the ways on do is told as the page does them: no F5, nothing copied into a folder.
TEST(Downloads, TheReportTellsTheWaysOnAsThePageTakesThem) {
    StartUpOutcome outcome;
    outcome.failure = "\"credits3.bmp\": No such file or directory";
    const CreditsPlace place{"art", std::filesystem::path("art") / "credits3.bmp"};
    EXPECT_EQ(errorReportFor(outcome, place, true, true)->informative,
              "Open\u2026 (Ctrl+O) reads another bitmap or PNG, and so does one dropped here. New "
              "credits image\u2026 (Ctrl+N) writes one to draw the texture in, to download. Start "
              "from the sample\u2026 starts on invmap's sample again.");
    EXPECT_EQ(errorReportFor(outcome, place, true, false)->informative,
              "invmap reads credits3.bmp again once it is saved there, as F5 does; Open\u2026 "
              "(Ctrl+O) reads another bitmap or PNG. New credits image\u2026 (Ctrl+N) writes one "
              "to draw the texture in. Start from the sample\u2026 copies invmap's sample into a "
              "folder of yours.");
}

// What the front-end adds about reload on save follows the place, after the poll's note.
TEST(Downloads, ThePlaceTakesTheFrontEndsNote) {
    ScratchDir dir;
    writeCredits(dir / "credits3.bmp");
    Page page(dir.path());
    page.view.note = UnkeptNote;
    page.view.polling = true;
    page.actions.startUp();
    EXPECT_EQ(page.view.part(StatusPart::Place),
              placeText(creditsPlace(dir.path())) + PollingNote + UnkeptNote);
}
