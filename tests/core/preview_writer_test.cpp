// The one door to a preview file: the writer its name's ending chooses, the frames a kind holds
// (a PNG one, a GIF the count asked for or the seamless loop from its counter), and the credits
// image never written over.
#include "failing_allocation.h"
#include "file_error.h"
#include "gif_preview.h"
#include "loop.h"
#include "png_preview.h"
#include "preview_decoder.h"
#include "preview_writer.h"
#include "support.h"

#include <gtest/gtest.h>

using namespace testing_support;

TEST(PreviewDoor, TheKindIsTheEndingOfTheFilesOwnNameInAnyCase) {
    const struct {
        const char* name;
        PreviewKind kind;
    } cases[] = {
        {"p.gif", PreviewKind::Gif},     {"dir.png/p.gif", PreviewKind::Gif},
        {"p.png", PreviewKind::Png},     {"a.b.png", PreviewKind::Png},
        {".gif", PreviewKind::None},     {"dir/.png", PreviewKind::None},
        {"p.jpg", PreviewKind::None},    {"pgif", PreviewKind::None},
        {"p.gif.", PreviewKind::None},   {"p.gif/", PreviewKind::None},
        {"Frame.PNG", PreviewKind::Png}, {"loop.Gif", PreviewKind::Gif},
        {".GIF", PreviewKind::None},     {"p.g\u00eff", PreviewKind::None},
    };
    for (const auto& k : cases)
        EXPECT_EQ(previewKindOf(k.name), k.kind) << k.name;
}

TEST(PreviewDoor, FramesOfEachKind) {
    const struct {
        const char* name;
        std::int32_t first;
        int frames;
        int count;
    } cases[] = {
        {"p.png", 7, 0, 1},   {"p.png", 7, 50, 1}, // a PNG holds its one frame whatever the count
        {"p.gif", 0, 0, 384}, {"p.gif", 7, 0, seamlessLoopFrames(7)},
        {"p.gif", 7, 12, 12},
    };
    for (const auto& k : cases) {
        const PreviewFrames frames = previewFramesOf({k.name, k.first, k.frames, 3, {}});
        EXPECT_EQ(frames.count, k.count) << k.name << " from " << k.first;
        EXPECT_EQ(frames.first, k.first);
        EXPECT_EQ(frames.scale, 3);
    }
    EXPECT_NE(seamlessLoopFrames(7), 384) << "the loop depends on where it starts";
}

// Byte for byte what the writers themselves write for the same frames.
TEST(PreviewDoor, WritesWhatTheWritersWrite) {
    const Palette texture = distinctTexture();
    ScratchDir dir;
    writePreviewFile(computedTables(), texture, {dir / "door.gif", -3, 0, 2, {}});
    writePreviewGif(computedTables(), texture, {-3, seamlessLoopFrames(-3), 2}, dir / "own.gif");
    EXPECT_EQ(readBytes(dir / "door.gif"), readBytes(dir / "own.gif"));
    writePreviewFile(computedTables(), texture, {dir / "door.png", 41, 9, 3, {}});
    writePreviewPng(computedTables(), texture, 41, 3, dir / "own.png");
    EXPECT_EQ(readBytes(dir / "door.png"), readBytes(dir / "own.png"));
}

// The size told before writing is the file's for a PNG and a GIF of up to 16 frames, and an
// estimate beyond; a name of no known kind has none.
TEST(PreviewDoor, TheSizeBeforeWriting) {
    const Palette texture = distinctTexture();
    ScratchDir dir;
    const PreviewRequest exact[] = {
        {dir / "a.png", 41, 0, 3, {}},
        {dir / "a.gif", -3, 16, 2, {}},
        {dir / "b.gif", 7, 1, 1, {}},
    };
    for (const PreviewRequest& request : exact) {
        const PreviewSize size = previewFileSize(computedTables(), texture, request);
        writePreviewFile(computedTables(), texture, request);
        EXPECT_TRUE(size.exact) << request.file;
        EXPECT_EQ(size.bytes, std::filesystem::file_size(request.file)) << request.file;
    }
    const PreviewRequest loop{dir / "loop.gif", 0, 17, 1, {}};
    const PreviewSize size = previewFileSize(computedTables(), texture, loop);
    writePreviewFile(computedTables(), texture, loop);
    EXPECT_FALSE(size.exact);
    EXPECT_NEAR(static_cast<double>(size.bytes),
                static_cast<double>(std::filesystem::file_size(loop.file)),
                0.05 * static_cast<double>(size.bytes));
    const PreviewSize none =
        previewFileSize(computedTables(), texture, {dir / "x.jpg", 0, 0, 1, {}});
    EXPECT_EQ(none.bytes, 0u);
}

TEST(PreviewDoor, ProgressIsToldForEveryFrameOfAGif) {
    ScratchDir dir;
    std::vector<int> told;
    writePreviewFile(computedTables(), distinctTexture(), {dir / "p.gif", 0, 5, 1, {}},
                     [&told](int written) { told.push_back(written); });
    EXPECT_EQ(told, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(PreviewDoor, RefusesWhatItCannotWriteAndLeavesTheFileAsItWas) {
    ScratchDir dir;
    // A credits image of any name: one that ends as a preview's does is still never written over.
    writeBytes(dir / "art.gif", std::string("credits"));
    writeBytes(dir / "p.jpg", std::string("older"));
    std::filesystem::create_hard_link(dir / "art.gif", dir / "linked.png");
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"p.jpg", "The preview file must end in .gif or .png"},
        {"linked.png", "Is the credits image itself"},
        {"art.gif", "Is the credits image itself"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        try {
            writePreviewFile(computedTables(), distinctTexture(),
                             {dir / k.name, 0, 0, 1, dir / "art.gif"});
            ADD_FAILURE() << "written";
        } catch (const FileError& error) {
            EXPECT_EQ(error.reason(), k.reason);
        }
    }
    EXPECT_EQ(readBytes(dir / "art.gif"), "credits");
    EXPECT_EQ(readBytes(dir / "p.jpg"), "older");
}

// Out of memory, in any frame's coding, is an error naming the preview like any other, with an
// older file as it was.
TEST(PreviewDoor, OutOfMemoryNamesThePreview) {
    for (const char* name : {"p.png", "p.gif"})
        for (const long skip : {0L, 3L}) {
            SCOPED_TRACE(std::string(name) + " after " + std::to_string(skip) + " allocations");
            ScratchDir dir;
            writeBytes(dir / name, std::string("older"));
            const PreviewRequest request{dir / name, 0, 3, 1, {}};
            const InversionTables& tables = computedTables();
            const Palette texture = distinctTexture();
            std::string error;
            try {
                const FailingAllocation fault(skip, FailingAllocation::In::AnyThread);
                writePreviewFile(tables, texture, request);
            } catch (const FileError& e) {
                error = e.what();
            }
            EXPECT_EQ(error, '"' + (dir / name).string() + "\": Cannot allocate memory");
            EXPECT_EQ(readBytes(dir / name), "older");
            EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{name});
        }
}
