// The frame loop in C that docs/tables.md gives a port, compiled as the document holds it: from
// the table files as invmap writes them, its offsets and frames are invmap's.
#include "frame.h"
#include "reference_frame.h"
#include "startup.h"
#include "support.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

extern "C" {
void effect_offsets(std::int32_t t, int offsets[4]);
void effect_frame(const std::uint8_t map[144][224], const std::uint8_t tex[128][256],
                  std::int32_t t, std::uint8_t texels[65][160], std::uint8_t codes[65][160]);
}

using namespace testing_support;

namespace {

constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();

// The counters the loop is held to: the first frames, a whole scroll cycle, the seamless loop's
// end, negative counters, where the truncation and the remainders differ from rounding down, and
// both sides of the wrap.
constexpr std::int32_t Counters[] = {0,  1,  7,   8,      24,      48,      383, 384, -1,
                                     -7, -8, -24, -12345, 1000003, Max - 3, Max, Min, Min + 5};

// What a port reads: the table files invmap writes for credits with all five colours and some
// that code 0, and the texture's codes.
struct Written {
    std::uint8_t map[144][224];
    std::uint8_t tex[128][256];
    TableState state;
};

const Written& written() {
    static const std::unique_ptr<Written> files = [] {
        auto w = std::make_unique<Written>();
        ScratchDir dir;
        w->state.credits = bitmapOf(asymmetricCredits(448, 320));
        buildTables(w->state, dir.path());
        const std::string map = readBytes(dir / "map"), tex = readBytes(dir / "tex");
        EXPECT_EQ(map.size(), sizeof w->map);
        EXPECT_EQ(tex.size(), sizeof w->tex);
        std::memcpy(w->map, map.data(), std::min(map.size(), sizeof w->map));
        std::memcpy(w->tex, tex.data(), std::min(tex.size(), sizeof w->tex));
        return w;
    }();
    return *files;
}

} // namespace

TEST(DocumentedFrameLoop, OffsetsAreInvmaps) {
    std::int32_t counter = Min;
    for (int i = 0; i < 200000; ++i, counter = advancedCounter(counter, 21474)) {
        int offsets[4];
        effect_offsets(counter, offsets);
        const FrameOffsets expected = frameOffsets(counter);
        ASSERT_EQ(offsets[0], expected.v10) << counter;
        ASSERT_EQ(offsets[1], expected.u10) << counter;
        ASSERT_EQ(offsets[2], expected.v20) << counter;
        ASSERT_EQ(offsets[3], expected.u20) << counter;
    }
}

// Every pixel's texel is the one invmap's frame shows, and its colour code the one that texel's
// colour has: the pairs read from "tex" the right way round, the mirrored half included.
TEST(DocumentedFrameLoop, FramesAreInvmaps) {
    const Written& w = written();
    const FrameTables& tables = [] {
        static FrameTables derived;
        deriveFrameTables(written().state.inversion, derived);
        return std::cref(derived);
    }();
    for (const std::int32_t counter : Counters) {
        SCOPED_TRACE(counter);
        std::uint8_t texels[65][160], codes[65][160];
        effect_frame(w.map, w.tex, counter, texels, codes);
        const Frame frame = renderFrame(tables, indexPalette(), counter);
        int wrong = 0;
        for (int y = 0; y < FrameHeight; ++y)
            for (int x = 0; x < FrameWidth; ++x) {
                const int texel = texelAt(frame, x, y);
                const int code = ::texel(w.state.codes, texel);
                if (texels[y][x] == texel && codes[y][x] == code)
                    continue;
                ADD_FAILURE() << "pixel (" << x << ", " << y << "): texel " << int{texels[y][x]}
                              << " code " << int{codes[y][x]} << ", invmap's texel " << texel
                              << " code " << code;
                ASSERT_LT(++wrong, 5) << "and more";
            }
    }
}
