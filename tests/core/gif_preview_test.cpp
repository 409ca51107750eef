#include "failing_allocation.h"
#ifndef _WIN32
#include "child.h"

#include <sys/resource.h>
#endif
#include "gif_preview.h"
#include "ordered_coder.h"
#include "preview_decoder.h"
#include "support.h"

#include <chrono>
#include <gtest/gtest.h>
#include <limits>
#include <new>
#include <string>
#include <thread>
#include <vector>

using namespace testing_support;

namespace {

constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();

} // namespace

TEST(PreviewGif, EveryFrameAsRenderedLoopingAtFiftyFramesASecond) {
    const Palette texture = distinctTexture();
    for (const int scale : {1, 3}) {
        SCOPED_TRACE(scale);
        ScratchDir dir;
        const PreviewFrames frames{Max - 2, 5, scale}; // across the wrap
        writePreviewGif(computedTables(), texture, frames, dir / "p.gif");
        const DecodedGif gif = decodeGif(dir / "p.gif");
        EXPECT_TRUE(gif.loops);
        ASSERT_EQ(gif.frames.size(), 5u);
        std::int32_t counter = frames.first;
        for (const Decoded& frame : gif.frames) {
            SCOPED_TRACE(counter);
            EXPECT_EQ(frame.delay, GifFrameDelay);
            expectFrame(frame, renderFrame(computedTables(), texture, counter), scale);
            counter = nextFrameCounter(counter);
        }
    }
}

TEST(PreviewGif, ASingleColourTextureStillMakesAColourMap) {
    ScratchDir dir;
    writePreviewGif(computedTables(), Palette{}, {0, 2, 1}, dir / "p.gif");
    const DecodedGif gif = decodeGif(dir / "p.gif");
    ASSERT_EQ(gif.frames.size(), 2u);
    expectFrame(gif.frames[1], Frame{}, 1);
}

// "GIF89a", a logical screen of the frame's size, the smallest power-of-two colour map that
// holds the texture's colours, and no transparent colour.
TEST(PreviewGif, HeaderScreenAndColourMap) {
    const struct {
        int colours, mapSize;
    } cases[] = {{1, 2}, {2, 2}, {3, 4}, {5, 8}, {8, 8}, {9, 16}, {33, 64}, {64, 64}};
    for (const auto& k : cases)
        for (const int scale : {1, 3}) {
            SCOPED_TRACE(std::to_string(k.colours) + " colours, scale " + std::to_string(scale));
            ScratchDir dir;
            writePreviewGif(computedTables(), textureOfColours(k.colours), {0, 2, scale},
                            dir / "p.gif");
            const std::string bytes = readBytes(dir / "p.gif");
            ASSERT_GT(bytes.size(), 13);
            EXPECT_EQ(bytes.substr(0, 6), std::string("GIF89a"));
            const auto le16 = [&bytes](int at) {
                return static_cast<unsigned char>(bytes[at]) |
                       static_cast<unsigned char>(bytes[at + 1]) << 8;
            };
            EXPECT_EQ(le16(6), FrameWidth * scale);
            EXPECT_EQ(le16(8), FrameHeight * scale);
            const auto packed = static_cast<unsigned char>(bytes[10]);
            EXPECT_TRUE(packed & 0x80) << "a global colour map";
            EXPECT_EQ(2 << (packed & 7), k.mapSize);
            const DecodedGif gif = decodeGif(dir / "p.gif");
            EXPECT_EQ(gif.colourMapSize, k.mapSize);
            EXPECT_FALSE(gif.transparent);
        }
}

// The progress told is the number of frames already written, one more after each: an N-frame
// export ends at N.
TEST(PreviewGif, ProgressCountsTheFramesWritten) {
    ScratchDir dir;
    std::vector<int> told;
    writePreviewGif(computedTables(), distinctTexture(), {0, 5, 1}, dir / "p.gif",
                    [&](int written) { told.push_back(written); });
    EXPECT_EQ(told, (std::vector<int>{1, 2, 3, 4, 5}));
}

// The bytes of the file, on every system and however many cores code it, as this writer has
// always written them.
TEST(PreviewGif, BytesAsEverWritten) {
    const struct {
        PreviewFrames frames;
        int colours;
        const char* digest;
    } cases[] = {
        {{-5, 17, 1}, 64, "cdc87a1a209729ed3f1824cf9d837e77e1995e17b66fdc120e2af2567c38054b"},
        {{Max - 2, 9, 3}, 5, "7be68a9c6385f7ec5c5cb38d2b39528219460e483830097ca74e314198ad85a3"},
        {{0, 1, 8}, 2, "703991454d53ca4989e65722e15ad9012f63238caf94b97a437dd3d72a9bd8fd"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.frames.count);
        ScratchDir dir;
        writePreviewGif(computedTables(), textureOfColours(k.colours), k.frames, dir / "p.gif");
        EXPECT_EQ(sha256Hex(readBytes(dir / "p.gif")), k.digest);
    }
}

// Frames coded on several cores are written in order: the file is the one a single thread
// writes, for any length, scale and number of threads, more threads than frames too.
TEST(PreviewGif, EveryCoreWritesTheSameFile) {
    const struct {
        PreviewFrames frames;
        std::vector<int> threads;
    } cases[] = {
        {{0, 1, 1}, {2, 7}},
        {{-3, 2, 2}, {2, 3, 16}},
        {{Max - 10, 23, 1}, {2, 4, 5, 64}},
        {{100, 64, 4}, {3, 8}},
    };
    const Palette texture = distinctTexture();
    for (const auto& k : cases) {
        ScratchDir dir;
        std::vector<int> progress;
        writePreviewGif(
            computedTables(), texture, k.frames, dir / "one.gif",
            [&](int written) { progress.push_back(written); }, 1);
        const std::string one = readBytes(dir / "one.gif");
        for (const int threads : k.threads) {
            SCOPED_TRACE(std::to_string(k.frames.count) + " frames at scale " +
                         std::to_string(k.frames.scale) + ", " + std::to_string(threads) +
                         " threads");
            std::vector<int> told;
            writePreviewGif(
                computedTables(), texture, k.frames, dir / "many.gif",
                [&](int written) { told.push_back(written); }, threads);
            EXPECT_EQ(readBytes(dir / "many.gif"), one);
            EXPECT_EQ(told, progress);
        }
    }
}

// A writer slower than its coders, as on a slow disk, holds them back and still writes the file
// one thread writes.
TEST(PreviewGif, ASlowWriterGetsTheSameFile) {
    ScratchDir dir;
    const PreviewFrames frames{3, 2 * 2 * FramesAheadPerCoder + 8, 1};
    writePreviewGif(computedTables(), distinctTexture(), frames, dir / "one.gif", {}, 1);
    writePreviewGif(
        computedTables(), distinctTexture(), frames, dir / "slow.gif",
        [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(3)); }, 2);
    EXPECT_EQ(readBytes(dir / "slow.gif"), readBytes(dir / "one.gif"));
}

// A coder short of memory, as under an address-space limit, leaves its frames to the others:
// whatever frame it was at, the export goes on and writes the file one thread writes.
TEST(PreviewGif, ACoderShortOfMemoryLeavesTheExportToTheOthers) {
    ScratchDir dir;
    const PreviewFrames frames{5, 24, 2};
    writePreviewGif(computedTables(), distinctTexture(), frames, dir / "one.gif", {}, 1);
    for (const long skip : {0L, 7L, 60L}) {
        SCOPED_TRACE("after " + std::to_string(skip) + " of the coders' allocations");
        writeBytes(dir / "p.gif", std::string("older"));
        {
            const FailingAllocation fault(skip, FailingAllocation::In::OtherThreads);
            writePreviewGif(computedTables(), distinctTexture(), frames, dir / "p.gif", {}, 3);
            ASSERT_TRUE(FailingAllocation::happened()) << "no coder allocated that much";
        }
        EXPECT_EQ(readBytes(dir / "p.gif"), readBytes(dir / "one.gif"));
        EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"one.gif", "p.gif"}));
    }
}

// Short of memory where the writer codes alone, the export fails, and an older file stays as
// it was with nothing beside it.
TEST(PreviewGif, ShortOfMemoryAloneTheExportFailsAndLeavesNothing) {
    for (const long skip : {0L, 3L, 10L}) {
        SCOPED_TRACE("after " + std::to_string(skip) + " allocations");
        ScratchDir dir;
        writeBytes(dir / "p.gif", std::string("older"));
        const std::filesystem::path file = dir / "p.gif";
        bool failed = false, happened = false;
        {
            const FailingAllocation fault(skip, FailingAllocation::In::AnyThread);
            try {
                writePreviewGif(computedTables(), distinctTexture(), {5, 24, 2}, file, {}, 1);
            } catch (const std::bad_alloc&) {
                failed = true;
            }
            happened = FailingAllocation::happened();
        }
        ASSERT_TRUE(happened) << "the export allocated less than that";
        EXPECT_TRUE(failed);
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"p.gif"});
        EXPECT_EQ(readBytes(dir / "p.gif"), "older");
    }
}

#ifndef _WIN32 // a limit on the user's threads
// Where the system starts no coder thread, the writer codes every frame itself: the same file.
TEST(PreviewGif, WhereNoCoderCanStartTheWriterCodesEveryFrame) {
    ScratchDir dir;
    const PreviewFrames frames{-7, 9, 2};
    writePreviewGif(computedTables(), distinctTexture(), frames, dir / "one.gif", {}, 1);
    giveToUnprivileged(dir.path());
    const ChildOutcome run = inChild(
        [&] {
            const rlimit none{0, 0}; // as unprivileged: no new process or thread of the user's
            if (::setrlimit(RLIMIT_NPROC, &none) != 0)
                return std::string("no limit");
            writePreviewGif(computedTables(), distinctTexture(), frames, dir / "many.gif", {}, 4);
            return std::string("written");
        },
        std::chrono::seconds(20), true);
    EXPECT_EQ(run.result, "written");
    EXPECT_EQ(readBytes(dir / "many.gif"), readBytes(dir / "one.gif"));
}
#endif
