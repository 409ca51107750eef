// "Generate" and "Test" on the generator state: the offsets line of the coming frame, the frame
// the tables give for the counter, and the counter, which only ever goes up by one and wraps.
#include "generator.h"
#include "reference_frame.h"
#include "support.h"

#include <gtest/gtest.h>
#include <limits>
#include <memory>

using namespace testing_support;

namespace {

std::unique_ptr<GeneratorState> computedState() {
    auto state = std::make_unique<GeneratorState>();
    state->tables.credits = bitmapOf(asymmetricCredits());
    computeTables(state->tables);
    deriveFrameTables(state->tables.inversion, state->frameTables);
    return state;
}

} // namespace

// The line and the frame are those of the counter before it advances.
TEST(Generate, LogsTheComingFrameShowsItAndAdvances) {
    const auto state = computedState();
    EXPECT_EQ(generateFrame(*state), "v10=8, u10=1, v20=72, u20=160");
    for (const std::int32_t counter : {1, 24, 48, std::numeric_limits<std::int32_t>::max()}) {
        SCOPED_TRACE(counter);
        state->frameCounter = counter;
        EXPECT_EQ(generateFrame(*state), offsetsLine(frameOffsets(counter)));
        ASSERT_NE(state->framePicture, nullptr);
        EXPECT_EQ(*state->framePicture,
                  referenceFrame(state->tables.inversion, state->tables.palette, counter));
        EXPECT_EQ(state->frameTexture, state->tables.palette);
        EXPECT_EQ(state->frameCounter, nextFrameCounter(counter));
    }
    EXPECT_EQ(state->frameCounter, std::numeric_limits<std::int32_t>::min()) << "wrapped";
}

// Each frame is a fresh picture; "Test" moves the counter and nothing else.
TEST(Generate, TestAdvancesTheCounterAlone) {
    const auto state = computedState();
    generateFrame(*state);
    const Frame* shown = state->framePicture.get();
    const Frame before = *shown;
    for (int i = 0; i < 23; ++i)
        advanceFrameCounter(*state);
    EXPECT_EQ(state->frameCounter, 24);
    EXPECT_EQ(state->framePicture.get(), shown);
    EXPECT_EQ(*state->framePicture, before);
    EXPECT_EQ(generateFrame(*state), "v10=71, u10=21, v20=135, u20=180");
    EXPECT_EQ(*state->framePicture,
              referenceFrame(state->tables.inversion, state->tables.palette, 24));
}

// With nothing read the generator still logs its lines, and every frame is black.
TEST(Generate, AZeroStateDrawsBlackFrames) {
    auto state = computedState();
    generateFrame(*state);
    clearGeneratorState(*state);
    EXPECT_EQ(state->framePicture, nullptr);
    EXPECT_EQ(state->frameCounter, 0);
    EXPECT_TRUE(state->tables.credits.empty());
    EXPECT_EQ(generateFrame(*state), "v10=8, u10=1, v20=72, u20=160");
    Frame black{};
    EXPECT_EQ(*state->framePicture, black);
}
