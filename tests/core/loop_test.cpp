#include "frame.h"
#include "loop.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>

namespace {

constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();

// The shortest seamless loop as defined, the long way: every count and every pair of frames.
int loopByDefinition(std::int32_t first) {
    const auto at = [first](int i) {
        // Added as unsigned, because the counter may pass Max: there it wraps to the minimum,
        // where a signed sum would overflow.
        return frameOffsets(static_cast<std::int32_t>(static_cast<std::uint32_t>(first) +
                                                      static_cast<std::uint32_t>(i)));
    };
    const auto step = [](const FrameOffsets& a, const FrameOffsets& b) {
        return std::max(std::abs(a.v10 - b.v10), std::abs(a.u10 - b.u10));
    };
    for (int n = 8; n <= 2000; n += 8) {
        int largest = 0;
        for (int i = 0; i + 1 < n; ++i)
            largest = std::max(largest, step(at(i), at(i + 1)));
        // The loop closes when going from the last frame back to the first moves no further than
        // the largest step inside it.
        if (step(at(n - 1), at(0)) <= largest)
            return n;
    }
    return 2000;
}

} // namespace

// No counter is known whose loop does not close before the longest a preview takes by default:
// of 4096 counters spread evenly over the whole range the longest loop is 960 frames.
TEST(SeamlessLoop, EveryLoopClosesWellWithinTheLongest) {
    int longest = 0;
    for (std::int64_t first = std::numeric_limits<std::int32_t>::min(); first <= Max;
         first += 1 << 20) {
        const int frames = seamlessLoopFrames(static_cast<std::int32_t>(first));
        ASSERT_EQ(frames % LoopFrameMultiple, 0) << first;
        longest = std::max(longest, frames);
    }
    EXPECT_LT(longest, MaxLoopFrames);
}

TEST(SeamlessLoop, DefaultLoopIsTheShortestThatClosesWithoutAJump) {
    EXPECT_EQ(seamlessLoopFrames(0), 384);
    for (const std::int32_t first : {0, 1, 24, -1000, 123456, Max - 100, Max}) {
        SCOPED_TRACE(first);
        EXPECT_EQ(seamlessLoopFrames(first), loopByDefinition(first));
    }
}
