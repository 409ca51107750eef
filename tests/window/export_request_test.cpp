// File > Export preview... as the window asks for it: from the player's frame at its zoom while
// it is shown, from the window's counter at 1:1 otherwise, the seamless loop from there, through
// the door invmap-tables writes through, and from a copy of the tables.
#include "export_request.h"
#include "file_error.h"
#include "loop.h"
#include "preview_decoder.h"
#include "support.h"

#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

using namespace testing_support;

namespace {

// Tables of the size the window holds, on the heap as the window's are.
std::unique_ptr<TableState> texturedTables() {
    auto tables = std::make_unique<TableState>();
    tables->palette = distinctTexture();
    tables->inversion = computedTables();
    return tables;
}

} // namespace

TEST(ExportRequest, FromThePlayerWhileItIsShownElseFromTheCounter) {
    ScratchDir dir;
    const CreditsPlace place{dir.path(), dir / "art.png"};
    PlayerState player;
    player.shown = 7;
    player.zoom = 3;
    player.targetColours = true;
    const ExportChoice playing = exportChoice(dir / "p.gif", &player, 12, place);
    EXPECT_EQ(playing.request.first, 7);
    EXPECT_EQ(playing.request.scale, 3);
    EXPECT_TRUE(playing.targetColours);
    EXPECT_EQ(playing.request.creditsImage, dir / "art.png");
    EXPECT_EQ(previewFramesOf(playing.request).count, 240) << "the seamless loop from 7";
    const ExportChoice closed = exportChoice(dir / "p.gif", nullptr, 12, place);
    EXPECT_EQ(closed.request.first, 12);
    EXPECT_EQ(closed.request.scale, 1);
    EXPECT_FALSE(closed.targetColours);
    EXPECT_EQ(previewFramesOf(closed.request).count, seamlessLoopFrames(12));
    EXPECT_EQ(suggestedExportName(place), absoluteFolder(dir.path()) / "preview.gif");
}

// The tables' folder is one the user chose to write in; the image's own may be read-only (the
// installed sample's, a shared drawing).
TEST(ExportRequest, TheSuggestedFileIsInTheTablesFolder) {
    ScratchDir tables, art;
    const CreditsPlace place{tables.path(), art / "texture.png"};
    EXPECT_EQ(suggestedExportName(place), absoluteFolder(tables.path()) / "preview.gif");
}

TEST(ExportRequest, ANameWithoutAPreviewsEndingTakesTheChosenTypes) {
    EXPECT_EQ(withPreviewEnding("plain", true), "plain.png");
    EXPECT_EQ(withPreviewEnding("plain", false), "plain.gif");
    EXPECT_EQ(withPreviewEnding("x.gif", true), "x.gif");
    EXPECT_EQ(withPreviewEnding("x.png", false), "x.png");
    EXPECT_EQ(withPreviewEnding("x.jpg", false), "x.jpg.gif");
    EXPECT_EQ(withPreviewEnding("Frame.PNG", false), "Frame.PNG") << "an ending in capitals";
}

// The export is invmap-tables' file for the same request, and tells what it wrote.
TEST(ExportRequest, WritesThroughThePreviewDoor) {
    ScratchDir dir;
    const auto owned = texturedTables();
    const TableState& tables = *owned;
    EXPECT_EQ(writeExport(tables, {{dir / "a.gif", 7, 0, 2, {}}}), "a.gif written: 240 frames");
    writePreviewFile(tables.inversion, tables.palette, {dir / "b.gif", 7, 0, 2, {}});
    EXPECT_EQ(readBytes(dir / "a.gif"), readBytes(dir / "b.gif"));
    EXPECT_EQ(writeExport(tables, {{dir / "a.png", 7, 0, 2, {}}}), "a.png written");
    writePreviewFile(tables.inversion, tables.palette, {dir / "b.png", 7, 0, 2, {}});
    EXPECT_EQ(readBytes(dir / "a.png"), readBytes(dir / "b.png"));
}

// A reading of the credits image during the export (the front-end runs its events while it
// reports progress) changes nothing in the file.
TEST(ExportRequest, WritesFromACopyOfTheTables) {
    ScratchDir dir;
    const auto owned = texturedTables(), original = texturedTables();
    TableState& tables = *owned;
    writeExport(tables, {{dir / "a.gif", 0, 20, 1, {}}}, [&tables](int written) {
        if (written == 1)
            clearTables(tables);
    });
    writePreviewFile(original->inversion, original->palette, {dir / "b.gif", 0, 20, 1, {}});
    EXPECT_EQ(readBytes(dir / "a.gif"), readBytes(dir / "b.gif"));
}

TEST(ExportRequest, ACancelledExportLeavesTheOlderFile) {
    ScratchDir dir;
    writeBytes(dir / "old.gif", std::string("older"));
    const std::string told =
        writeExport(*texturedTables(), {{dir / "old.gif", 0, 1000, 1, {}}}, [](int written) {
            if (written == 3)
                throw ExportCancelled{};
        });
    EXPECT_EQ(told, "Export cancelled: nothing written");
    EXPECT_EQ(readBytes(dir / "old.gif"), "older");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"old.gif"});
}

TEST(ExportRequest, TheCreditsImageIsNeverWrittenOver) {
    ScratchDir dir;
    writeBytes(dir / "art.png", std::string("credits"));
    PlayerState player;
    const ExportChoice choice =
        exportChoice(dir / "art.png", &player, 0, {dir.path(), dir / "art.png"});
    EXPECT_THROW(writeExport(*texturedTables(), choice), FileError);
    EXPECT_EQ(readBytes(dir / "art.png"), "credits");
}

// In the target's colours the export is invmap-tables --target-colours' file: each pixel the
// colour of its texel's code, code 0 magenta.
TEST(ExportRequest, InTheTargetsColoursPixelExactAgainstTheCodes) {
    ScratchDir dir;
    auto tables = texturedTables();
    texel(tables->palette, 5) = 0xFFFFFF; // one texel of a target colour, white
    ExportChoice choice{{dir / "t.gif", 30, 3, 2, {}}, true};
    EXPECT_EQ(writeExport(*tables, choice), "t.gif written: 3 frames");
    const auto frames = std::make_unique<FrameTables>();
    deriveFrameTables(tables->inversion, *frames);
    ColourCodes codes{};
    deriveColourCodes(tables->palette, codes);
    const DecodedGif gif = decodeGif(dir / "t.gif");
    ASSERT_EQ(gif.frames.size(), 3u);
    for (int f = 0; f < 3; ++f) {
        Palette byIndex{};
        for (int t = 0; t < 64; ++t)
            texel(byIndex, t) = static_cast<TColor>(t);
        const Frame indices = renderFrame(*frames, byIndex, 30 + f);
        for (int y = 0; y < FrameHeight * 2; ++y)
            for (int x = 0; x < FrameWidth * 2; ++x) {
                const int code = texel(codes, indices.at(x / 2, y / 2).r);
                const TColor expected = code == 0 ? 0xFF00FF : CodedColours[code - 1].colour;
                ASSERT_EQ(gif.frames[f].at(x, y),
                          (Rgb{redOf(expected), greenOf(expected), blueOf(expected)}))
                    << f << ": " << x << "," << y;
            }
    }
}

// The size the dialog shows before writing: exact for a PNG and a short GIF, close for a loop.
TEST(ExportRequest, TheSizeBeforeWriting) {
    ScratchDir dir;
    const auto tables = texturedTables();
    for (const ExportChoice& choice : {ExportChoice{{dir / "a.png", 7, 0, 5, {}}, false},
                                       ExportChoice{{dir / "a.gif", 7, 8, 3, {}}, true},
                                       ExportChoice{{dir / "b.gif", 7, 1, 1, {}}, false}}) {
        const PreviewSize size = exportSize(*tables, choice);
        writeExport(*tables, choice);
        EXPECT_TRUE(size.exact);
        EXPECT_EQ(size.bytes, std::filesystem::file_size(choice.request.file))
            << choice.request.file;
    }
    const ExportChoice loop{{dir / "loop.gif", 0, 0, 2, {}}, false};
    const PreviewSize size = exportSize(*tables, loop);
    writeExport(*tables, loop);
    EXPECT_FALSE(size.exact);
    const double real = static_cast<double>(std::filesystem::file_size(dir / "loop.gif"));
    EXPECT_NEAR(static_cast<double>(size.bytes) / real, 1.0, 0.05);
    const struct {
        PreviewSize size;
        const char* text;
    } texts[] = {
        {{812, true}, "812 bytes"},
        {{999, true}, "999 bytes"},
        {{1000, true}, "1.0 kB"},
        {{41249, true}, "41.2 kB"},
        {{15614000, false}, "about 15.6 MB"},
        {{999999, true}, "1000.0 kB"},
        {{1000000, false}, "about 1.0 MB"},
        {{999999999, true}, "1000.0 MB"},
        {{4600000000, false}, "about 4.6 GB"},
    };
    for (const auto& k : texts)
        EXPECT_EQ(sizeText(k.size), k.text);
}

// A user whose numbers take a decimal comma still reads the size as every other number invmap
// shows: with a point. The locale is made in the test's own folder.
TEST(ExportRequest, TheSizeIsTheSameInEveryLocale) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows' C library numbers with a point in every locale a program starts in";
#else
    ScratchDir dir;
    const std::string made = "localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8").string() +
                             "' >'" + (dir / "localedef.log").string() + "' 2>&1";
    if (std::system(made.c_str()) != 0)
        GTEST_SKIP() << "no locale of a decimal comma can be made here (Debian's locales)";
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    ::setenv("LOCPATH", dir.path().c_str(), 1);
    const bool taken = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    const std::string text = sizeText({41249, true});
    std::setlocale(LC_NUMERIC, before.c_str());
    ::unsetenv("LOCPATH");
    if (!taken)
        GTEST_SKIP() << "the locale made here is not in this program's byte order (an emulator's)";
    EXPECT_EQ(text, "41.2 kB");
#endif
}

// The options dialog's choice as both windows' dialogs shape it: the scale and colours taken,
// a GIF's frame count the loop's where it is the loop's, a PNG's left as it is; and the line
// that tells the file's size and shape before it is written.
TEST(ExportRequest, TheOptionsShapeTheChoiceAndTellItsSize) {
    const auto tables = texturedTables();
    const ExportChoice gif{{"a.gif", 7, 0, 1, {}}, false};
    const ExportChoice five = shapedChoice(gif, 3, true, 5);
    EXPECT_EQ(five.request.scale, 3);
    EXPECT_TRUE(five.targetColours);
    EXPECT_EQ(five.request.frames, 5);
    EXPECT_EQ(shapedChoice(gif, 1, false, seamlessLoopFrames(7)).request.frames, 0)
        << "the loop itself";
    EXPECT_EQ(exportSizeLine(*tables, five),
              sizeText(exportSize(*tables, five)) + ", 480 \u00d7 195 pixels, 5 frames");
    const ExportChoice png{{"a.png", 7, 0, 1, {}}, false};
    EXPECT_EQ(shapedChoice(png, 2, false, 99).request.frames, 0) << "a PNG holds one frame";
    EXPECT_EQ(exportSizeLine(*tables, shapedChoice(png, 2, false, 99)),
              sizeText(exportSize(*tables, shapedChoice(png, 2, false, 99))) +
                  ", 320 \u00d7 130 pixels");
}

// The frames field names what it holds: a GIF's count of the loop's frames, set by the user;
// a PNG's counter, the one frame drawn, which is no count.
TEST(ExportRequest, TheFramesFieldNamesWhatItHolds) {
    const ExportFramesField gif = exportFramesField({{"a.gif", 7, 0, 1, {}}, false});
    EXPECT_EQ(gif.label, "&Frames:");
    EXPECT_EQ(gif.value, seamlessLoopFrames(7));
    EXPECT_TRUE(gif.editable);
    EXPECT_EQ(exportFramesField({{"a.gif", 7, 5, 1, {}}, false}).value, 5);
    const ExportFramesField png = exportFramesField({{"a.png", -40, 0, 1, {}}, false});
    EXPECT_EQ(png.label, "Frame at counter:");
    EXPECT_EQ(png.value, -40);
    EXPECT_FALSE(png.editable);
}

// Above a gigabyte the export asks first, naming the file and its size; at or below, nothing.
TEST(ExportRequest, ALargeExportIsAskedAbout) {
    const struct {
        PreviewSize size;
        const char* question;
    } cases[] = {
        {{LargeExportBytes, true}, ""},
        {{LargeExportBytes, false}, ""},
        {{LargeExportBytes + 1, true}, "\"big.gif\" will take 1.0 GB. Write it?"},
        {{4600000000, false}, "\"big.gif\" will take about 4.6 GB. Write it?"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(largeExportQuestion("d/big.gif", k.size), k.question) << k.size.bytes;
}
