// File > Export preview... as the window asks for it: from the player's frame at its zoom while
// it is shown, from the window's counter at 1:1 otherwise, the seamless loop from there, through
// the door invmap-tables writes through, and from a copy of the tables.
#include "export_request.h"
#include "file_error.h"
#include "loop.h"
#include "preview_decoder.h"
#include "support.h"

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
    const PreviewRequest playing = exportRequest(dir / "p.gif", &player, 12, place);
    EXPECT_EQ(playing.first, 7);
    EXPECT_EQ(playing.scale, 3);
    EXPECT_EQ(playing.creditsImage, dir / "art.png");
    EXPECT_EQ(previewFramesOf(playing).count, 240) << "the seamless loop from 7";
    const PreviewRequest closed = exportRequest(dir / "p.gif", nullptr, 12, place);
    EXPECT_EQ(closed.first, 12);
    EXPECT_EQ(closed.scale, 1);
    EXPECT_EQ(previewFramesOf(closed).count, seamlessLoopFrames(12));
    EXPECT_EQ(suggestedExportName(place), absoluteFolder(dir.path()) / "preview.gif");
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
    EXPECT_EQ(writeExport(tables, {dir / "a.gif", 7, 0, 2, {}}), "a.gif written: 240 frames");
    writePreviewFile(tables.inversion, tables.palette, {dir / "b.gif", 7, 0, 2, {}});
    EXPECT_EQ(readBytes(dir / "a.gif"), readBytes(dir / "b.gif"));
    EXPECT_EQ(writeExport(tables, {dir / "a.png", 7, 0, 2, {}}), "a.png written");
    writePreviewFile(tables.inversion, tables.palette, {dir / "b.png", 7, 0, 2, {}});
    EXPECT_EQ(readBytes(dir / "a.png"), readBytes(dir / "b.png"));
}

// A reading of the credits image during the export (the front-end runs its events while it
// reports progress) changes nothing in the file.
TEST(ExportRequest, WritesFromACopyOfTheTables) {
    ScratchDir dir;
    const auto owned = texturedTables(), original = texturedTables();
    TableState& tables = *owned;
    writeExport(tables, {dir / "a.gif", 0, 20, 1, {}}, [&tables](int written) {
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
        writeExport(*texturedTables(), {dir / "old.gif", 0, 1000, 1, {}}, [](int written) {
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
    const PreviewRequest request =
        exportRequest(dir / "art.png", &player, 0, {dir.path(), dir / "art.png"});
    EXPECT_THROW(writeExport(*texturedTables(), request), FileError);
    EXPECT_EQ(readBytes(dir / "art.png"), "credits");
}
