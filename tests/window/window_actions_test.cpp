// What each of the window's actions does, through a window without a toolkit: what it asks, in
// which order, what it writes and what it shows and tells, the same for every front-end.
#include "credits_template.h"
#include "fake_window_view.h"
#include "file_error.h"
#include "loop.h"
#include "reference_frame.h"
#include "reload_rule.h"
#include "screenshot_fixture.h"
#include "support.h"
#include "table_runs.h"
#include "target_palette.h"
#include "window_actions.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

using namespace testing_support;

namespace {

// A window's actions on a state of their own, started in `dir`.
struct Window {
    explicit Window(const std::filesystem::path& dir) : start{dir, {}} {}
    StartFolder start;
    FakeWindowView view;
    std::unique_ptr<GeneratorState> state = std::make_unique<GeneratorState>();
    WindowActions actions{*state, start, view};
};

void writeCredits(const std::filesystem::path& file) {
    writeBytes(file, bitmapBytes(asymmetricCredits()));
}

bool has(const std::vector<std::string>& events, const std::string& event) {
    return std::find(events.begin(), events.end(), event) != events.end();
}

// The preview file invmap-tables writes for `request`, in the target's colours or not.
std::string ownPreview(const TableState& tables, const PreviewRequest& request, bool target) {
    writePreviewFile(tables.inversion, exportTexture(tables.palette, target), request);
    return readBytes(request.file);
}

} // namespace

// The start-up: the image watched before it is read, the tables written, and each part of the
// status bar told, the texture check in full as its tip.
TEST(WindowActions, TheStartUpWatchesReadsWritesAndTells) {
    ScratchDir dir;
    writeCredits(dir / "credits3.bmp");
    Window window(dir.path());
    window.actions.startUp();
    const std::vector<std::string> firstTwo(window.view.events.begin(),
                                            window.view.events.begin() + 2);
    EXPECT_EQ(firstTwo, (std::vector<std::string>{"watch: credits3.bmp", "credits shown"}));
    EXPECT_EQ(window.view.credits, &window.state->tables.credits);
    EXPECT_EQ(window.view.frame, nullptr) << "no frame until the first \"Generate\"";
    EXPECT_EQ(readBytes(dir / "map"), goodRun().map);
    EXPECT_EQ(window.view.part(StatusPart::Place), placeText(creditsPlace(dir.path())));
    EXPECT_EQ(window.view.part(StatusPart::Outcome), "map, mapodd and tex written");
    EXPECT_EQ(window.view.part(StatusPart::TextureCheck), "17 of the 64 texels code 0");
    EXPECT_EQ(window.view.status[StatusPart::TextureCheck].second,
              textureNotes(textureSamples(bitmapOf(asymmetricCredits()))).front());
    EXPECT_TRUE(window.view.reports.empty());
}

// While the system can watch no more files, the place says that the poll alone sees saves.
TEST(WindowActions, ThePlaceSaysWhenThePollAloneSeesSaves) {
    ScratchDir dir;
    writeCredits(dir / "credits3.bmp");
    Window window(dir.path());
    window.actions.startUp();
    window.view.polling = true;
    window.actions.showPlace();
    EXPECT_EQ(window.view.part(StatusPart::Place),
              placeText(creditsPlace(dir.path())) + PollingNote);
}

// "Generate" appends the offsets line and shows the frame the tables give; "Test" only
// advances the counter.
TEST(WindowActions, GenerateShowsTheFrameAndTestAdvancesTheCounter) {
    ScratchDir dir;
    writeCredits(dir / "credits3.bmp");
    Window window(dir.path());
    window.actions.startUp();
    window.actions.test();
    window.actions.generate();
    EXPECT_EQ(window.view.lines, (std::vector<std::string>{"v10=8, u10=1, v20=72, u20=160"}))
        << "the offsets of the first frame, whatever the counter";
    ASSERT_NE(window.view.frame, nullptr);
    EXPECT_EQ(*window.view.frame,
              referenceFrame(window.state->tables.inversion, window.state->tables.palette, 1));
}

// No credits image: the report offers Open... and, with a sample installed, Start from the
// sample...; Open... taken asks for an image and starts on it.
TEST(WindowActions, TheWayOnOpenTakenStartsOnTheChosenImage) {
    ScratchDir dir;
    writeCredits(dir / "art.png.bmp");
    Window window(dir.path());
    window.view.sample = dir / "share" / "credits3.bmp";
    window.view.ways = {WayOn::Open};
    window.view.files = {FileAnswer{dir / "art.png.bmp", 1}};
    window.actions.startUp();
    ASSERT_EQ(window.view.reports.size(), 1u);
    ASSERT_EQ(window.view.reports[0].ways.size(), 3u);
    EXPECT_EQ(window.view.reports[0].ways[0].way, WayOn::Open);
    EXPECT_EQ(window.view.reports[0].ways[1].way, WayOn::NewImage);
    EXPECT_EQ(window.view.reports[0].ways[2].way, WayOn::Sample);
    EXPECT_EQ(window.view.fileQuestions.at(0).title, "Open credits image");
    EXPECT_EQ(window.view.fileQuestions[0].start, absoluteFolder(dir.path()));
    EXPECT_EQ(window.actions.place().image, dir / "art.png.bmp");
    EXPECT_EQ(window.view.part(StatusPart::Outcome), "map, mapodd and tex written");
    EXPECT_EQ(window.view.reports.size(), 1u) << "the second start-up succeeded";
}

// New credits image... taken from the start-up's report offers credits3.bmp where the start-up
// looked, writes the image to draw in there and works on it.
TEST(WindowActions, TheWayOnNewImageTakenStartsOnANewCreditsImage) {
    ScratchDir dir;
    Window window(dir.path());
    window.view.ways = {WayOn::NewImage};
    window.view.files = {FileAnswer{dir / "credits3.bmp", 1}};
    window.actions.startUp();
    ASSERT_EQ(window.view.reports.size(), 1u) << "the start-up found no image";
    EXPECT_EQ(window.view.fileQuestions.at(0).title, "New credits image");
    EXPECT_EQ(window.view.fileQuestions[0].start, absoluteFolder(dir.path()) / "credits3.bmp");
    EXPECT_EQ(readBytes(dir / "credits3.bmp"), templateBitmapBytes());
    EXPECT_EQ(window.actions.place().image, dir / "credits3.bmp");
    EXPECT_EQ(window.view.part(StatusPart::Outcome), "map, mapodd and tex written");
    EXPECT_EQ(window.view.part(StatusPart::TextureCheck), "All 64 texels are target colours");
}

// A new credits image: a name without an ending gets that of the kind chosen in the dialog,
// one with an ending keeps it; the image is written and worked on.
TEST(WindowActions, ANewCreditsImageGetsTheEndingOfTheKindChosen) {
    struct Case {
        const char* answer;
        int filter;
        const char* written;
    };
    for (const Case& c : {Case{"art", 1, "art.bmp"}, Case{"art", 2, "art.png"},
                          Case{"art.png", 1, "art.png"}, Case{"art.bmp", 2, "art.bmp"}}) {
        SCOPED_TRACE(std::string(c.answer) + " " + std::to_string(c.filter));
        ScratchDir dir;
        writeCredits(dir / "credits3.bmp");
        Window window(dir.path());
        window.actions.startUp();
        window.view.files = {FileAnswer{dir / c.answer, c.filter}};
        window.actions.newCreditsImage();
        EXPECT_EQ(window.view.fileQuestions.at(0).start,
                  absoluteFolder(dir.path()) / "credits3.bmp");
        EXPECT_TRUE(window.view.fileQuestions[0].save);
        if (templateFormatOf(c.written) == TemplateFormat::Bitmap)
            EXPECT_EQ(readBytes(dir / c.written), templateBitmapBytes());
        else
            EXPECT_EQ(readBytes(dir / c.written).substr(1, 3), "PNG");
        EXPECT_EQ(window.actions.place().image, dir / c.written);
        EXPECT_EQ(window.view.part(StatusPart::TextureCheck), "All 64 texels are target colours");
    }
    EXPECT_EQ(withTemplateEnding("a.txt", 2), "a.txt.png");
}

// Start from the sample: none installed is told; a credits3.bmp in the folder chosen is
// replaced only on Yes; the sample's own folder copies nothing and asks nothing.
TEST(WindowActions, StartFromTheSampleAsksBeforeReplacing) {
    ScratchDir dir;
    std::filesystem::create_directories(dir / "share");
    std::filesystem::create_directories(dir / "work");
    writeBytes(dir / "share" / "credits3.bmp", bitmapBytes(asymmetricCredits()));
    writeBytes(dir / "work" / "credits3.bmp", std::string("mine"));
    Window window(dir.path());
    window.actions.startFromSample();
    ASSERT_EQ(window.view.reports.size(), 1u);
    EXPECT_EQ(window.view.reports[0].text, "\"credits3.bmp\": No sample is installed with invmap");

    window.view.sample = dir / "share" / "credits3.bmp";
    window.view.users = {dir.path(), dir / "Documents"};
    window.view.folders = {dir / "work"};
    window.view.yesNo = {false};
    window.actions.startFromSample();
    EXPECT_TRUE(
        has(window.view.events, "yes or no: Replace credits3.bmp? " + shownPath(dir / "work") +
                                    " already holds a credits3.bmp. Replace it with the sample?"));
    EXPECT_EQ(readBytes(dir / "work" / "credits3.bmp"), "mine") << "No replaces nothing";
    EXPECT_EQ(window.view.folderStarts.back(), dir / "Documents")
        << "the folder worked in is not the user's: the documents";

    window.view.folders = {dir / "work"};
    window.view.yesNo = {true};
    window.actions.startFromSample();
    EXPECT_EQ(readBytes(dir / "work" / "credits3.bmp"), bitmapBytes(asymmetricCredits()));
    EXPECT_EQ(window.actions.place().image, dir / "work" / "credits3.bmp");
    EXPECT_EQ(readBytes(dir / "work" / "map"), goodRun().map);

    window.view.events.clear();
    window.view.folders = {dir / "share"};
    window.actions.startFromSample();
    EXPECT_EQ(window.view.events.at(0), "folder: Choose a folder for the sample");
    EXPECT_EQ(window.view.folderStarts.back(), absoluteFolder(dir / "work"))
        << "the folder worked in, the user's, first";
    EXPECT_FALSE(window.view.events.at(1).starts_with("yes or no")) << "the sample itself";
    EXPECT_EQ(readBytes(dir / "share" / "credits3.bmp"), bitmapBytes(asymmetricCredits()));
    EXPECT_FALSE(std::filesystem::exists(dir / "share" / "map"))
        << "the sample's folder is invmap's";
    EXPECT_EQ(window.view.reports.back().ways.back().way, WayOn::TablesFolder);
}

// The zip unpacked into a folder of the user's and started beside its sample: the tables are
// written there, as invmap-tables writes them, and nothing is reported. Installed where the user
// does not write, the sample's folder takes none.
TEST(WindowActions, TheSampleInAZipUnpackedByTheUserWorksWhereItIs) {
    ScratchDir dir;
    const std::filesystem::path unpacked = dir / "Users" / "me" / "Downloads" / "invmap",
                                installed = dir / "Program Files" / "invmap";
    for (const std::filesystem::path& folder : {unpacked, installed}) {
        SCOPED_TRACE(folder.string());
        std::filesystem::create_directories(folder);
        writeCredits(folder / "credits3.bmp");
        Window window(folder);
        window.view.sample = folder / "credits3.bmp";
        window.view.program = folder;
        window.view.users.home = dir / "Users" / "me";
        window.actions.startUp();
        const bool users = folder == unpacked;
        EXPECT_EQ(window.view.reports.empty(), users);
        EXPECT_EQ(std::filesystem::exists(folder / "map"), users);
        EXPECT_EQ(window.view.part(StatusPart::Outcome),
                  users ? "map, mapodd and tex written"
                        : "\"map\": Not written in the folder of invmap's sample");
    }
}

// The export: from the window's counter at 1:1 with no player shown, from the player's frame,
// zoom and colours while it is; a GIF's progress told, and its Cancel leaves the older file.
TEST(WindowActions, TheExportTakesThePlayerWhileItIsShown) {
    ScratchDir dir;
    writeCredits(dir / "credits3.bmp");
    Window window(dir.path());
    window.actions.startUp();
    for (int i = 0; i < 3; ++i)
        window.actions.test();
    window.view.files = {FileAnswer{dir / "window", 2}};
    window.actions.exportPreview();
    EXPECT_EQ(window.view.fileQuestions.at(0).start, absoluteFolder(dir.path()) / "preview.gif");
    EXPECT_EQ(readBytes(dir / "window.png"),
              ownPreview(window.state->tables, {dir / "own.png", 3, 0, 1, {}}, false));
    EXPECT_EQ(window.view.part(StatusPart::Outcome), "window.png written");

    PlayerState player;
    player.shown = 50;
    player.zoom = 2;
    player.targetColours = true;
    window.view.player = player;
    window.view.files = {FileAnswer{dir / "player.png", 1}};
    window.actions.exportPreview();
    EXPECT_EQ(readBytes(dir / "player.png"),
              ownPreview(window.state->tables, {dir / "own2.png", 50, 0, 2, {}}, true));

    writeBytes(dir / "old.gif", std::string("older"));
    window.view.player.reset();
    window.view.files = {FileAnswer{dir / "old.gif", 1}};
    window.view.cancelAtStep = 3;
    window.actions.exportPreview();
    EXPECT_EQ(window.view.progressText, "Writing old.gif\u2026");
    EXPECT_EQ(window.view.progressSteps, seamlessLoopFrames(3));
    EXPECT_EQ(readBytes(dir / "old.gif"), "older");
    EXPECT_EQ(window.view.part(StatusPart::Outcome), "Export cancelled: nothing written");

    window.view.files = {FileAnswer{dir / "kept.gif", 1}};
    window.view.cancelOptions = true;
    window.actions.exportPreview();
    EXPECT_FALSE(std::filesystem::exists(dir / "kept.gif")) << "the options cancelled";
}

// An export above a gigabyte is asked about before anything is written: No writes nothing.
TEST(WindowActions, ALargeExportIsAskedAboutFirst) {
    ScratchDir dir;
    writeCredits(dir / "credits3.bmp");
    Window window(dir.path());
    window.actions.startUp();
    window.view.files = {FileAnswer{dir / "big.gif", 1}};
    window.view.shaped = ExportChoice{{dir / "big.gif", 0, 100000, MaxPreviewScale, {}}, false};
    window.view.cancelAtStep = 1; // where it were not asked, the writing stops at once
    window.actions.exportPreview();
    const std::string size = sizeText(exportSize(window.state->tables, *window.view.shaped));
    EXPECT_EQ(window.view.events.back(),
              "yes or no: Export preview \"big.gif\" will take " + size + ". Write it?");
    EXPECT_FALSE(std::filesystem::exists(dir / "big.gif"));
    EXPECT_EQ(window.view.progressSteps, 0) << "no work started";
}

// Compare with a screenshot: every counter searched by default, from the counter the player
// shows or the window's; the frame found is told and shown in the player, paused at its
// counter; a screenshot with no frame, or a range without its counter, is told with the best
// candidate, whole in the tip, the player left alone.
TEST(WindowActions, TheComparisonIsToldAndShownInThePlayer) {
    ScratchDir dir;
    writeCredits(dir / "credits3.bmp");
    Window window(dir.path());
    window.actions.startUp();
    const GeneratorState& state = *window.state;
    const TargetScreenshot shot =
        targetScreenshot(state.frameTables, state.tables.palette, state.tables.codes, 7, 2);
    writeBytes(dir / "shot.bmp", bitmapBytes(shot.picture));
    writeBytes(dir / "blank.bmp", bitmapBytes(Picture{4, 4, std::vector<Rgb32>(16, 0xFF000000)}));
    window.view.files = {FileAnswer{dir / "blank.bmp", 1}};
    window.actions.compareWithScreenshot();
    EXPECT_EQ(window.view.part(StatusPart::Outcome),
              "no frame of any counter is found in \"" + displayName(dir / "blank.bmp") + "\"");
    EXPECT_FALSE(window.view.playerOpenedAt);
    ASSERT_TRUE(window.view.compareOffered);
    EXPECT_EQ(window.view.compareOffered->screenshot, dir / "blank.bmp");
    EXPECT_EQ(window.view.compareOffered->range.first, 0);
    EXPECT_EQ(window.view.compareOffered->range.frames, 0) << "every counter by default";
    // The search runs on a thread of its own: by the time the view reads its progress it may be
    // past 0 %.
    EXPECT_EQ(window.view.workText.rfind("Comparing with \"blank.bmp\": ", 0), 0u)
        << window.view.workText;
    EXPECT_TRUE(window.view.workText.ends_with(" %")) << window.view.workText;

    window.state->frameCounter = 1000; // far from 7: every counter is searched, not a loop
    window.view.files = {FileAnswer{dir / "shot.bmp", 1}};
    window.actions.compareWithScreenshot();
    ASSERT_TRUE(window.view.comparison);
    EXPECT_EQ(window.view.comparison->differing.size(), shot.changed.size());
    const std::string found = window.view.part(StatusPart::Outcome);
    EXPECT_EQ(found.rfind(matchLine(*window.view.comparison) + "; ", 0), 0u) << found;
    EXPECT_EQ(window.view.playerOpenedAt, 1000);

    PlayerState player;
    player.shown = 5;
    window.view.player = player;
    window.view.comparison.reset();
    window.view.playerOpenedAt.reset();
    window.view.compareRange = CompareRange{8, 8};
    window.view.files = {FileAnswer{dir / "shot.bmp", 1}};
    window.actions.compareWithScreenshot();
    EXPECT_EQ(window.view.compareOffered->range.first, 5) << "from the counter the player shows";
    const auto& [text, full] = window.view.status.at(StatusPart::Outcome);
    EXPECT_EQ(text.rfind("no frame of the counters 8 to 15 is found in \"" +
                             displayName(dir / "shot.bmp") + "\"; best candidate: counter ",
                         0),
              0u)
        << text;
    EXPECT_EQ(full, text) << "the best candidate's line whole in the tip";
    EXPECT_FALSE(window.view.comparison);
    EXPECT_FALSE(window.view.playerOpenedAt);
}

// Cancel, in the comparison's dialog or while it searches, leaves everything as it was; a
// screenshot that cannot be read is reported by its name.
TEST(WindowActions, ACancelledComparisonChangesNothing) {
    ScratchDir dir;
    writeCredits(dir / "credits3.bmp");
    Window window(dir.path());
    window.actions.startUp();
    const GeneratorState& state = *window.state;
    writeBytes(dir / "shot.bmp",
               bitmapBytes(targetScreenshot(state.frameTables, state.tables.palette,
                                            state.tables.codes, 7, 2)
                               .picture));
    const std::string before = window.view.part(StatusPart::Outcome);
    window.view.files = {FileAnswer{dir / "shot.bmp", 1}};
    window.view.cancelCompareOptions = true;
    window.actions.compareWithScreenshot();
    EXPECT_FALSE(has(window.view.events, "work awaited"));
    EXPECT_EQ(window.view.part(StatusPart::Outcome), before);

    window.view.cancelCompareOptions = false;
    window.view.cancelWork = true;
    window.view.files = {FileAnswer{dir / "shot.bmp", 1}};
    window.actions.compareWithScreenshot();
    EXPECT_TRUE(has(window.view.events, "work awaited"));
    EXPECT_EQ(window.view.part(StatusPart::Outcome), CompareCancelledText);
    EXPECT_FALSE(window.view.comparison);
    EXPECT_FALSE(window.view.playerOpenedAt);

    // One search at a time: Compare again while one runs asks nothing.
    window.view.cancelWork = false;
    window.view.files = {FileAnswer{dir / "shot.bmp", 1}, FileAnswer{dir / "shot.bmp", 1}};
    const std::size_t asked = window.view.fileQuestions.size();
    window.view.whileWaiting = [&] { window.actions.compareWithScreenshot(); };
    window.actions.compareWithScreenshot();
    window.view.whileWaiting = {};
    EXPECT_EQ(window.view.fileQuestions.size(), asked + 1);
    ASSERT_TRUE(window.view.comparison) << "the first search goes on";

    window.view.comparison.reset();
    window.view.playerOpenedAt.reset();
    window.view.files = {FileAnswer{dir / "missing.bmp", 1}};
    window.actions.guarded([&] { window.actions.compareWithScreenshot(); });
    ASSERT_EQ(window.view.reports.size(), 1u);
    EXPECT_EQ(window.view.reports[0].text,
              displayName(dir / "missing.bmp").insert(0, 1, '"') + "\": No such file or directory");
    EXPECT_FALSE(window.view.playerOpenedAt);
}

// The target palette in the format of the name's ending, never over the credits image; what
// an action throws is reported in a box, and the window goes on.
TEST(WindowActions, ThePaletteIsWrittenAndAFailureReported) {
    ScratchDir dir;
    writeCredits(dir / "credits3.bmp");
    Window window(dir.path());
    window.actions.startUp();
    window.view.files = {FileAnswer{dir / "five.pal", 2}};
    window.actions.guarded([&] { window.actions.saveTargetPalette(); });
    EXPECT_EQ(readBytes(dir / "five.pal"), targetPaletteBytes(PaletteFormat::Jasc));
    EXPECT_EQ(window.view.part(StatusPart::Outcome),
              "The five target colours written to \"" + displayName(dir / "five.pal") + "\"");
    const std::string credits = readBytes(dir / "credits3.bmp");
    window.view.files = {FileAnswer{dir / "credits3.bmp", 1}};
    window.actions.guarded([&] { window.actions.saveTargetPalette(); });
    ASSERT_EQ(window.view.reports.size(), 1u);
    EXPECT_EQ(window.view.reports[0].text,
              FileError(dir / "credits3.bmp", "Is the credits image itself").what());
    EXPECT_EQ(readBytes(dir / "credits3.bmp"), credits);
}

// A save that does not read changes nothing and is told in the status bar, never a box; one
// that reads keeps the counter and draws the frame shown again.
TEST(WindowActions, ASavedImageIsReadOnlyWhenItReads) {
    ScratchDir dir;
    writeCredits(dir / "credits3.bmp");
    Window window(dir.path());
    window.actions.startUp();
    window.actions.generate();
    writeBytes(dir / "credits3.bmp", std::string("BM half"));
    window.actions.reloadSavedImage();
    EXPECT_TRUE(window.view.part(StatusPart::Outcome).starts_with("Saved image not read"));
    EXPECT_TRUE(window.view.reports.empty());
    writeBytes(dir / "credits3.bmp",
               bitmapBytes(Picture{64, 64, std::vector<Rgb32>(64 * 64, 0xFFFFFFFF)}));
    window.actions.reloadSavedImage();
    EXPECT_EQ(window.state->frameCounter, 1);
    EXPECT_EQ(window.view.part(StatusPart::TextureCheck), "All 64 texels are target colours");
    ASSERT_NE(window.view.frame, nullptr);
    EXPECT_EQ(*window.view.frame,
              referenceFrame(window.state->tables.inversion, window.state->tables.palette, 0));
}

// The texture view shows the last start-up's texture once opened, and follows the next.
TEST(WindowActions, TheTextureViewFollowsTheStartUps) {
    ScratchDir dir;
    Window window(dir.path());
    window.actions.startUp();
    window.actions.showTexture();
    EXPECT_TRUE(window.view.textureOpen);
    EXPECT_FALSE(window.view.textureShown) << "no image read";
    writeCredits(dir / "credits3.bmp");
    window.actions.reload();
    ASSERT_TRUE(window.view.textureShown);
    const TextureSamples own = textureSamples(bitmapOf(asymmetricCredits()));
    for (std::size_t t = 0; t < own.points.size(); ++t)
        EXPECT_EQ(window.view.textureShown->points[t].colour, own.points[t].colour) << t;
}
