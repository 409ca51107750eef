// The start-up as the window runs it, and what it came to: the status bar's texts, the texture
// check, and the ways on its error report offers, for every way a start-up ends.
#include "reference_frame.h"
#include "startup_run.h"
#include "support.h"
#include "table_runs.h"

#include <gtest/gtest.h>
#include <memory>

using namespace testing_support;

namespace {

std::vector<std::string> labelsOf(const std::optional<ErrorReport>& report) {
    std::vector<std::string> labels;
    for (const WayOnButton& way : report->ways)
        labels.push_back(way.label);
    return labels;
}

// The frame that "Generate" shows next follows the tables in the state.
void expectFramesFollowTheTables(GeneratorState& state) {
    generateFrame(state);
    EXPECT_EQ(*state.framePicture, referenceFrame(state.tables.inversion, state.tables.palette, 0));
}

} // namespace

TEST(StartUpRun, ASuccessWritesTheTablesAndStartsTheCounterAtZero) {
    ScratchDir dir;
    writeBytes(dir / "credits3.bmp", bitmapBytes(asymmetricCredits()));
    auto state = std::make_unique<GeneratorState>();
    state->frameCounter = 99;
    const StartUpOutcome outcome = runStartUp(*state, creditsPlace(dir.path()), {});
    EXPECT_TRUE(outcome.succeeded());
    EXPECT_TRUE(outcome.imageRead);
    EXPECT_EQ(outcomeText(outcome, creditsPlace(dir.path())), "map, mapodd and tex written");
    EXPECT_EQ(downloadOutcomeText(outcome, creditsPlace(dir.path())),
              "map, mapodd and tex ready to download")
        << "a page offers the tables it wrote into its own memory";
    EXPECT_EQ(outcome.textureCheck, "17 of the 64 texels code 0");
    EXPECT_EQ(outcome.textureNotes, textureNotes(textureSamples(bitmapOf(asymmetricCredits()))));
    EXPECT_EQ(outcome.textureNotes.size(), 1u) << "the asymmetric texture has texels that code 0";
    EXPECT_EQ(readBytes(dir / "map"), goodRun().map);
    EXPECT_EQ(readBytes(dir / "mapodd"), goodRun().odd);
    EXPECT_EQ(readBytes(dir / "tex"), goodRun().tex);
    EXPECT_EQ(state->frameCounter, 0);
    EXPECT_FALSE(errorReportFor(outcome, creditsPlace(dir.path()), true));
    expectFramesFollowTheTables(*state);
}

TEST(StartUpRun, AllTargetColoursAreSaidSo) {
    ScratchDir dir;
    writeBytes(dir / "credits3.bmp",
               bitmapBytes(Picture{64, 64, std::vector<Rgb32>(64 * 64, 0xFFFFFFFF)}));
    GeneratorState state;
    EXPECT_EQ(runStartUp(state, creditsPlace(dir.path()), {}).textureCheck,
              "All 64 texels are target colours");
}

TEST(StartUpRun, TheTextureCheckInShort) {
    // The last `notOpaque` sample points at `alpha`: partly transparent counts as much as clear.
    const auto samples = [](int codeZero, int notOpaque, std::uint8_t alpha) {
        TextureSamples s;
        for (int t = 0; t < 64; ++t) {
            s.points[t].inImage = true;
            s.points[t].code = t < codeZero ? 0 : 1;
            s.points[t].alpha = t >= 64 - notOpaque ? alpha : 255;
        }
        return s;
    };
    const struct {
        int codeZero, notOpaque;
        std::uint8_t alpha;
        const char* summary;
    } cases[] = {
        {0, 0, 0, "All 64 texels are target colours"},
        {4, 0, 0, "4 of the 64 texels code 0"},
        {0, 1, 0, "All 64 texels are target colours, alpha dropped at 1 sample point"},
        {63, 64, 0, "63 of the 64 texels code 0, alpha dropped at 64 sample points"},
        {0, 1, 128, "All 64 texels are target colours, alpha dropped at 1 sample point"},
        {2, 3, 254, "2 of the 64 texels code 0, alpha dropped at 3 sample points"},
        {0, 64, 255, "All 64 texels are target colours"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(textureSummary(samples(k.codeZero, k.notOpaque, k.alpha)), k.summary)
            << int{k.alpha};
}

// The short form names the first cause the check sees before the count: a small image before
// the file's format, the format before mixed blocks.
TEST(StartUpRun, TheTextureCheckInShortNamesTheFirstCause) {
    TextureSamples clean;
    for (SamplePoint& point : clean.points) {
        point.inImage = true;
        point.code = 1;
    }
    TextureSamples offCodes = clean;
    offCodes.points[5].code = 0;
    offCodes.points[6].code = 0;
    PixelFormat bits565{PixelFormat::Kind::Direct, 16, {5, 6, 5}};
    PixelFormat grey{PixelFormat::Kind::Grey, 8, {8, 8, 8}};
    const auto with = [](TextureSamples s, bool small, PixelFormat format, int mixed) {
        s.points[63].inImage = !small;
        s.format = format;
        s.blocks.mixed = mixed;
        return s;
    };
    const struct {
        TextureSamples samples;
        const char* summary;
    } cases[] = {
        {with(offCodes, true, bits565, 3), "image too small: 2 of the 64 texels code 0"},
        {with(offCodes, false, bits565, 3), "16-bit file: 2 of the 64 texels code 0"},
        {with(offCodes, false, grey, 0), "grey file: 2 of the 64 texels code 0"},
        {with(offCodes, false, PixelFormat{}, 3), "blocks mixed: 2 of the 64 texels code 0"},
        {with(clean, false, bits565, 3), "blocks mixed: all 64 texels are target colours"},
        {with(clean, false, bits565, 0), "All 64 texels are target colours"},
        {with(offCodes, false, PixelFormat{}, 0), "2 of the 64 texels code 0"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(textureSummary(k.samples), k.summary);
}

// No image: nothing written, the state zero, and the report offers another image, and the
// sample where one is installed.
TEST(StartUpRun, NoImageOffersToOpenOne) {
    ScratchDir dir;
    auto state = std::make_unique<GeneratorState>();
    state->tables.palette[0][0] = 0x123456; // from an earlier reading
    state->frameCounter = 7;
    const CreditsPlace place{dir.path(), dir / "art.png"}; // as Ctrl+O left it, since deleted
    const StartUpOutcome outcome = runStartUp(*state, place, {});
    EXPECT_FALSE(outcome.imageRead);
    EXPECT_EQ(outcome.failure.rfind("\"art.png\": No such file or directory (in ", 0), 0u)
        << outcome.failure;
    EXPECT_EQ(outcomeText(outcome, place), "\"art.png\": No such file or directory")
        << "the folder is the place's";
    EXPECT_EQ(downloadOutcomeText(outcome, place), outcomeText(outcome, place))
        << "a page tells a failure as the windows do";
    EXPECT_TRUE(outcome.textureCheck.empty());
    EXPECT_TRUE(namesIn(dir.path()).empty());
    EXPECT_EQ(state->tables.palette, Palette{});
    EXPECT_EQ(state->frameCounter, 0);

    const auto alone = errorReportFor(outcome, place, false);
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->text, outcome.failure);
    EXPECT_EQ(labelsOf(alone),
              (std::vector<std::string>{"&Open\u2026", "&New credits image\u2026"}));
    EXPECT_EQ(alone->ways[1].way, WayOn::NewImage);
    EXPECT_EQ(alone->informative, "invmap reads art.png again once it is saved there, as F5 does; "
                                  "Open\u2026 (Ctrl+O) reads another bitmap or PNG. New credits "
                                  "image\u2026 (Ctrl+N) writes one to draw the texture in.");
    const auto withSample = errorReportFor(outcome, place, true);
    EXPECT_EQ(labelsOf(withSample),
              (std::vector<std::string>{"&Open\u2026", "&New credits image\u2026",
                                        "Start from the &sample\u2026"}));
    EXPECT_NE(withSample->informative.find("Start from the sample\u2026 copies invmap's sample"),
              std::string::npos);
    expectFramesFollowTheTables(*state);
}

// The folder of the installed sample is invmap's: the tables are computed and the frame draws
// the effect, but nothing is written there, and the report offers to copy the sample into a
// folder of the user's, or another folder for the tables.
TEST(StartUpRun, TheSamplesFolderIsNeverWritten) {
    ScratchDir shared;
    writeBytes(shared / "credits3.bmp", bitmapBytes(asymmetricCredits()));
    GeneratorState state;
    const CreditsPlace place = creditsPlace(shared.path());
    const StartUpOutcome outcome = runStartUp(state, place, shared / "credits3.bmp");
    EXPECT_TRUE(outcome.imageRead);
    EXPECT_EQ(outcome.failure, "\"map\": Not written in the folder of invmap's sample");
    EXPECT_TRUE(outcome.tablesNeedAFolder);
    EXPECT_FALSE(outcome.textureCheck.empty());
    EXPECT_EQ(namesIn(shared.path()), std::vector<std::string>{"credits3.bmp"});
    EXPECT_EQ(state.tables.codes, ColourCodes{});
    // Copying the sample into a folder of the user's comes first; a folder for the tables alone
    // also mends it.
    EXPECT_EQ(labelsOf(errorReportFor(outcome, place, true)),
              (std::vector<std::string>{"Start from the &sample\u2026",
                                        "&Choose a folder for the tables\u2026"}));
    EXPECT_EQ(errorReportFor(outcome, place, true)->ways[0].way, WayOn::Sample);
    EXPECT_EQ(labelsOf(errorReportFor(outcome, place, false)),
              std::vector<std::string>{"&Choose a folder for the tables\u2026"});
    expectFramesFollowTheTables(state);

    ScratchDir mine; // the same image, the tables elsewhere
    const StartUpOutcome elsewhere =
        runStartUp(state, {mine.path(), shared / "credits3.bmp"}, shared / "credits3.bmp");
    EXPECT_TRUE(elsewhere.succeeded());
    EXPECT_EQ(readBytes(mine / "map"), goodRun().map);
}

// A failure that another folder would not mend gets the plain report; the frame still follows
// the tables, which were computed before the first write, and what was written stays.
TEST(StartUpRun, AFailedWriteKeepsTheComputedTables) {
    ScratchDir dir;
    writeBytes(dir / "credits3.bmp", bitmapBytes(asymmetricCredits()));
    std::filesystem::create_directory(dir / "mapodd"); // "map" is written, "mapodd" cannot be
    GeneratorState state;
    const CreditsPlace place = creditsPlace(dir.path());
    const StartUpOutcome outcome = runStartUp(state, place, {});
    EXPECT_TRUE(outcome.imageRead);
    EXPECT_FALSE(outcome.succeeded());
    EXPECT_EQ(outcome.failure.rfind('"' + (dir / "mapodd").string() + "\": ", 0), 0u)
        << outcome.failure;
    EXPECT_FALSE(outcome.textureCheck.empty());
    const auto report = errorReportFor(outcome, place, true);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->text, outcome.failure);
#ifndef _WIN32 // Windows opens no folder for writing: a permission failure, which offers a folder
    EXPECT_FALSE(outcome.tablesNeedAFolder);
    EXPECT_TRUE(report->ways.empty());
    EXPECT_TRUE(report->informative.empty());
#endif
    EXPECT_EQ(readBytes(dir / "map"), goodRun().map);
    expectFramesFollowTheTables(state);
}

// A folder that refuses writes, whatever the reason the system gives, is mended by another
// folder; a failing disk or a full one is not.
TEST(StartUpRun, OnlyAFolderThatRefusesWritesOffersAnother) {
    const struct {
        int error;
        bool offered;
    } cases[] = {{EACCES, true}, {EPERM, true}, {EROFS, true}, {EIO, false}, {ENOSPC, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        ScratchDir dir;
        writeBytes(dir / "credits3.bmp", bitmapBytes(asymmetricCredits()));
        GeneratorState state;
        const CreditsPlace place = creditsPlace(dir.path());
        const StartUpOutcome outcome = [&] {
            const InjectedFault fault(platform::Call::OpenForWriting, c.error);
            return runStartUp(state, place, {});
        }();
        EXPECT_TRUE(outcome.imageRead);
        EXPECT_EQ(outcome.failure, FileError::fromErrno(dir / "map", c.error).what());
        EXPECT_EQ(outcome.tablesNeedAFolder, c.offered);
        const auto report = errorReportFor(outcome, place, false);
        ASSERT_TRUE(report);
        EXPECT_EQ(labelsOf(report), c.offered ? std::vector<std::string>{"&Choose a folder for the "
                                                                         "tables\u2026"}
                                              : std::vector<std::string>{});
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"credits3.bmp"});
        expectFramesFollowTheTables(state);
    }
}

// In a folder the user chose for the tables, any failure offers another: the choice was the
// user's, and another may mend it. Beside the image, only what another folder mends offers it.
TEST(StartUpRun, AFailureInAChosenTablesFolderOffersAnother) {
    ScratchDir dir, chosen;
    writeBytes(dir / "credits3.bmp", bitmapBytes(asymmetricCredits()));
    std::filesystem::create_directory(chosen / "map");
    std::filesystem::create_directory(dir / "map");
    GeneratorState state;
    const CreditsPlace elsewhere{chosen.path(), dir / "credits3.bmp"};
    const StartUpOutcome there = runStartUp(state, elsewhere, {});
    EXPECT_FALSE(there.succeeded());
    EXPECT_TRUE(there.tablesNeedAFolder);
    EXPECT_EQ(labelsOf(errorReportFor(there, elsewhere, false)),
              std::vector<std::string>{"&Choose a folder for the tables\u2026"});
#ifndef _WIN32 // Windows opens no folder for writing: a permission failure, which offers a folder
    const StartUpOutcome beside = runStartUp(state, creditsPlace(dir.path()), {});
    EXPECT_FALSE(beside.succeeded());
    EXPECT_FALSE(beside.tablesNeedAFolder) << beside.failure;
#endif
}

// A save that does not read yet changes nothing; one that reads starts again on it.
TEST(StartUpRun, ASavedImageIsTakenOnlyOnceItReads) {
    ScratchDir dir;
    writeBytes(dir / "credits3.bmp", bitmapBytes(asymmetricCredits()));
    const CreditsPlace place = creditsPlace(dir.path());
    GeneratorState state;
    ASSERT_TRUE(runStartUp(state, place, {}).succeeded());
    state.frameCounter = 5;
    const Palette before = state.tables.palette;
    writeBytes(dir / "credits3.bmp", bitmapBytes(asymmetricCredits()).substr(0, 60));
    const SavedImageRun half = runStartUpOnSave(state, place, {});
    EXPECT_FALSE(half.changed);
    EXPECT_EQ(
        half.outcome.failure.rfind("Saved image not read, nothing changed: \"credits3.bmp\": ", 0),
        0u)
        << half.outcome.failure;
    EXPECT_EQ(state.tables.palette, before);
    EXPECT_EQ(state.frameCounter, 5);

    const Picture white{64, 64, std::vector<Rgb32>(64 * 64, 0xFFFFFFFF)};
    writeBytes(dir / "credits3.bmp", bitmapBytes(white));
    const SavedImageRun whole = runStartUpOnSave(state, place, {});
    EXPECT_TRUE(whole.changed);
    EXPECT_TRUE(whole.outcome.succeeded());
    EXPECT_EQ(state.tables.palette, paletteOf(white));
    EXPECT_EQ(state.frameCounter, 5) << "the artist's place in the loop stays";
    EXPECT_FALSE(state.framePicture) << "no frame was shown";
}

// The frame shown is drawn again at the counter it was drawn at, with the saved texture; F5,
// the full start-up, clears it and the counter.
TEST(StartUpRun, ASaveDrawsTheFrameShownAgain) {
    ScratchDir dir;
    writeBytes(dir / "credits3.bmp", bitmapBytes(asymmetricCredits()));
    const CreditsPlace place = creditsPlace(dir.path());
    auto state = std::make_unique<GeneratorState>();
    ASSERT_TRUE(runStartUp(*state, place, {}).succeeded());
    state->frameCounter = 40;
    generateFrame(*state);
    advanceFrameCounter(*state);
    // Saved upside down: a texture whose frames differ from counter to counter, and from the
    // frames of the texture before.
    const Picture upright = asymmetricCredits();
    Picture saved = upright;
    for (int y = 0; y < saved.height; ++y)
        for (int x = 0; x < saved.width; ++x)
            saved.pixels[static_cast<std::size_t>(y) * saved.width + x] =
                upright.at(x, saved.height - 1 - y);
    const Palette texture = paletteOf(saved);
    const auto frameAt = [&](std::int32_t counter) {
        return renderFrame(state->frameTables, texture, counter);
    };
    ASSERT_NE(frameAt(40), frameAt(41));
    ASSERT_NE(frameAt(40), frameAt(42));
    ASSERT_NE(frameAt(40), *state->framePicture);
    writeBytes(dir / "credits3.bmp", bitmapBytes(saved));
    ASSERT_TRUE(runStartUpOnSave(*state, place, {}).changed);
    EXPECT_EQ(state->frameCounter, 42);
    ASSERT_TRUE(state->framePicture);
    EXPECT_EQ(*state->framePicture, frameAt(40));
    EXPECT_EQ(state->frameTexture, texture);
    generateFrame(*state);
    EXPECT_EQ(*state->framePicture, frameAt(42));
    runStartUp(*state, place, {});
    EXPECT_EQ(state->frameCounter, 0);
    EXPECT_FALSE(state->framePicture);
}

TEST(StartUpRun, ThePlaceAsTheStatusBarShowsIt) {
    ScratchDir dir, tables;
    const std::filesystem::path folder = absoluteFolder(dir.path());
    EXPECT_EQ(placeText({dir.path(), dir / "art.png"}), shownPath(folder / "art.png"));
    EXPECT_EQ(placeText({tables.path(), dir / "art.png"}),
              shownPath(folder / "art.png") + ", tables in " +
                  shownPath(absoluteFolder(tables.path())));
    EXPECT_EQ(shownPath(std::filesystem::path(u8"Ünïcødé/é.bmp")), "Ünïcødé/é.bmp");
    // A name that a control character breaks stays on one line, shown as C would write it.
    std::string inFolder = shownPath(folder / "x"); // the folder and the system's separator
    inFolder.pop_back();
    EXPECT_EQ(placeText({dir.path(), dir / "two\nlines\x01.bmp"}),
              inFolder + "two\\nlines\\x01.bmp");
    StartUpOutcome failed;
    failed.failure = "\"a\nb.bmp\": No such file or directory";
    EXPECT_EQ(outcomeText(failed, {}), "\"a\\nb.bmp\": No such file or directory");
}

// New credits image... offers the name the next start-up reads, in the folder of the image worked
// on, whatever that image is called and wherever the tables go.
TEST(StartUpRun, NewCreditsImageOffersTheNameTheStartUpReads) {
    ScratchDir art, tables;
    EXPECT_EQ(newCreditsImageOffer(CreditsPlace{art.path(), art / "texture.png"}),
              absoluteFolder(art.path()) / "credits3.bmp");
    EXPECT_EQ(newCreditsImageOffer(CreditsPlace{tables.path(), art / "credits3.bmp"}),
              absoluteFolder(art.path()) / "credits3.bmp");
    EXPECT_EQ(newCreditsImageOffer(CreditsPlace{}), absoluteFolder({}) / "credits3.bmp");
}
