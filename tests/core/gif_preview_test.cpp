#include "gif_preview.h"
#include "preview_decoder.h"
#include "support.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>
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
