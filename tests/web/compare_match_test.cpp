// A comparison's match as the worker hands it to the page: every field back as it was, and
// bytes that are no match's refused rather than read past their end.

#include "compare_match.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// A match whose six single numbers all differ, so that two fields swapped on the way there or back
// show up in expectSame.
FrameMatch sampleMatch(bool withSeen) {
    // The lowest int is written as a subtraction because 2147483648 does not fit an int; with the
    // highest as `next`, both ends of the range make the trip.
    FrameMatch match{
        -2147483647 - 1, 12,     30, 3, {{0, 0, 5, 4}, {159, 64, 0, 1}, {7, 9, 2, 3}}, 646,
        2147483647,      nullptr};
    if (withSeen) {
        auto seen = std::make_shared<Frame>();
        // Colours follow from the place, (5, 3) giving 5, 3, 6, so shifted rows or swapped
        // channels show.
        for (int y = 0; y < FrameHeight; ++y)
            for (int x = 0; x < FrameWidth; ++x)
                seen->rows[y][x] = {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                    static_cast<std::uint8_t>(x ^ y)};
        match.seen = seen;
    }
    return match;
}

void expectSame(const FrameMatch& got, const FrameMatch& wanted) {
    EXPECT_EQ(got.counter, wanted.counter);
    EXPECT_EQ(got.left, wanted.left);
    EXPECT_EQ(got.top, wanted.top);
    EXPECT_EQ(got.zoom, wanted.zoom);
    EXPECT_EQ(got.uncompared, wanted.uncompared);
    EXPECT_EQ(got.next, wanted.next);
    // Fatal, since the loop below indexes both lists by the size of `got`.
    ASSERT_EQ(got.differing.size(), wanted.differing.size());
    for (std::size_t i = 0; i < got.differing.size(); ++i) {
        EXPECT_EQ(got.differing[i].x, wanted.differing[i].x) << i;
        EXPECT_EQ(got.differing[i].y, wanted.differing[i].y) << i;
        EXPECT_EQ(got.differing[i].expected, wanted.differing[i].expected) << i;
        EXPECT_EQ(got.differing[i].found, wanted.differing[i].found) << i;
    }
    // Both have colours or neither has: past this, checking `got.seen` alone is enough to
    // dereference both.
    ASSERT_EQ(got.seen != nullptr, wanted.seen != nullptr);
    if (got.seen) {
        EXPECT_TRUE(*got.seen == *wanted.seen);
    }
}

TEST(CompareMatchBytes, EveryFieldComesBackAsItWas) {
    for (const bool withSeen : {true, false}) {
        SCOPED_TRACE(withSeen ? "with the screenshot's colours" : "without them");
        const FrameMatch match = sampleMatch(withSeen);
        const std::vector<std::uint8_t> bytes = matchBytes(match);
        expectSame(matchFromBytes(bytes.data(), bytes.size()), match);
    }
}

TEST(CompareMatchBytes, BytesThatAreNoMatchsAreRefused) {
    const std::vector<std::uint8_t> whole = matchBytes(sampleMatch(true));
    // Without colours the differing pixels come last, so dropping one byte cuts into the last of
    // them.
    const std::vector<std::uint8_t> bare = matchBytes(sampleMatch(false));
    std::vector<std::uint8_t> negative = bare;
    const std::int32_t minusOne = -1;
    // Overwrites bytes 24 to 27, the seventh 32-bit number, taken here to be the count of
    // differing pixels; a change to the order matchBytes writes must be followed here.
    std::memcpy(negative.data() + 6 * sizeof minusOne, &minusOne, sizeof minusOne);
    std::vector<std::uint8_t> longer = whole;
    longer.push_back(0);
    // The rows point into the vectors above, which must not grow once this table is built.
    const struct {
        const char* what;
        const std::uint8_t* bytes;
        std::size_t size;
    } cases[] = {
        {"none", nullptr, 0},
        {"the numbers cut short", whole.data(), 31},
        {"a differing pixel cut short", bare.data(), bare.size() - 1},
        {"the colours cut short", whole.data(), whole.size() - 1},
        {"a byte past the colours", longer.data(), longer.size()},
        {"a negative count of differing pixels", negative.data(), negative.size()},
    };
    for (const auto& c : cases)
        EXPECT_THROW(matchFromBytes(c.bytes, c.size), std::invalid_argument) << c.what;
}

} // namespace
