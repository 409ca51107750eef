/*
 * Checks the path from a frame counter to a picture: the counter's wrap and scroll row, the
 * offsets it gives into the tables, and the frame rendered from them. Rendered frames are compared
 * with known texels and with a slow reference that computes each pixel separately. The counters on
 * both sides of the 32-bit wrap recur throughout, since that is where signed arithmetic and the
 * offsets' range are most easily broken.
 */
#include "frame.h"
#include "support.h"

#include <QColor>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

using namespace testing_support;

namespace {

// Each texel's colour names the texel: red = index, so a frame shows which texel each pixel took.
Palette indexPalette() {
    Palette p{};
    for (int t = 0; t < 64; ++t)
        p[t / 8][t % 8] = static_cast<TColor>(t) | 0x400000; // blue set: channels must stay apart
    return p;
}

// Works only on frames drawn with indexPalette, whose red channel is the texel index; the blue
// check catches swapped channels.
int texelAt(const QImage& frame, int x, int y) {
    const QRgb rgb = frame.pixel(x, y);
    EXPECT_EQ(qBlue(rgb), 0x40) << x << "," << y;
    return qRed(rgb);
}

// Every pixel computed the long way, with no mirroring, as the target's generator spells it out.
QImage referenceFrame(const InversionTables& t, const Palette& texture, std::int32_t counter) {
    const double c = counter;
    // Truncation is towards zero: at counter 24 the cosine is almost -1, so about -31.5 becomes
    // -31 and v10 is 71, where rounding down would give 72.
    const int a = static_cast<int>(std::trunc(std::cos(c / 7.6234) * 32 + 0.5));
    const int b = static_cast<int>(std::trunc(std::cos(c / 20) * 31 + 0.5));
    const int v10 = 40 - a, u10 = 32 - b, v20 = 104 - a, u20 = 191 - b;
    // The remainder of a negative counter is negative in C++, so 8 is added before the second % 8:
    // -1 gives 7.
    const long long scroll = ((static_cast<long long>(counter) % 8) + 8) % 8;
    QImage frame(160, 65, QImage::Format_RGB888);
    for (int y = 0; y < 65; ++y)
        for (int x = 0; x < 160; ++x) {
            // The second sample runs backwards from the opposite corner. As v20 is v10 + 64 and
            // u20 is u10 + 159, pixel (159 - x, 64 - y) reads the same two cells in swapped order,
            // hence the frame's point symmetry.
            const int r1 = v10 + y, c1 = u10 + x, r2 = v20 - y, c2 = u20 - x;
            const int su = t.u[r1][c1] + t.u[r2][c2];
            // An overflow of the column sum carries into the row, as if v * 8 + u were added
            // whole. At counter 0, pixel (0, 0) adds (v 2, u 4) and (v 0, u 4): u is 0 with carry
            // 1, v is 3, texel 24.
            const int carry = su / 8, u = su % 8;
            const int v = static_cast<int>((t.v[r1][c1] + t.v[r2][c2] + carry - scroll + 800) % 8);
            const TColor colour = texture[v][u];
            frame.setPixel(x, y, qRgb(redOf(colour), greenOf(colour), blueOf(colour)));
        }
    return frame;
}

constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();

} // namespace

TEST(FrameCounter, WrapsAndScrollsOneRowPerStep) {
    EXPECT_EQ(nextFrameCounter(0), 1);
    EXPECT_EQ(nextFrameCounter(-1), 0);
    EXPECT_EQ(nextFrameCounter(Max), Min);
    const struct {
        std::int32_t counter;
        // Max ends on row 7 and Min, a multiple of 8, starts on row 0, so the scroll runs on
        // smoothly across the wrap.
        int row;
    } scrolls[] = {{0, 0}, {7, 7}, {8, 0}, {-1, 7}, {-8, 0}, {Max, 7}, {Min, 0}, {Min + 3, 3}};
    for (const auto& k : scrolls)
        EXPECT_EQ(scrollRow(k.counter), k.row) << k.counter;
}

TEST(FrameOffsets, LinesAtTheCountersThatMatter) {
    const struct {
        std::int32_t counter;
        const char* line;
    } cases[] = {
        {0, "v10=8, u10=1, v20=72, u20=160"},
        {1, "v10=8, u10=1, v20=72, u20=160"},
        {24, "v10=71, u10=21, v20=135, u20=180"},
        {48, "v10=8, u10=54, v20=72, u20=213"},
        {Max, "v10=18, u10=9, v20=82, u20=168"},
        {Min, "v10=22, u10=8, v20=86, u20=167"},   // the swings jump across the wrap
        {-24, "v10=71, u10=21, v20=135, u20=180"}, // cosine is even
    };
    for (const auto& k : cases) {
        const FrameOffsets o = frameOffsets(k.counter);
        SCOPED_TRACE(k.counter);
        EXPECT_EQ(offsetsLine(o).toStdString(), k.line);
        EXPECT_EQ(o.v20, o.v10 + 64);
        EXPECT_EQ(o.u20, o.u10 + 159);
        // With 65 rows and 160 columns read from here, the cells stay within rows 8 to 135 and
        // columns 1 to 221 of the 144 by 224 tables.
        EXPECT_TRUE(o.v10 >= 8 && o.v10 <= 71 && o.u10 >= 1 && o.u10 <= 62)
            << offsetsLine(o).toStdString();
    }
}

TEST(FrameOffsets, StayInsideTheTablesForEveryCounterNearTheWrap) {
    for (std::int64_t c = std::int64_t{Max} - 2000; c <= std::int64_t{Max} + 2000; ++c) {
        // The loop counts in 64 bits because a 32-bit counter would overflow; the narrowing turns
        // Max + 1 into Min.
        const auto counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(c));
        const FrameOffsets o = frameOffsets(counter);
        ASSERT_TRUE(o.v10 >= 8 && o.v10 <= 71 && o.u10 >= 1 && o.u10 <= 62) << counter;
    }
}

TEST(RenderFrame, FirstTwoFramesShowTheKnownTexels) {
    const QImage first = renderFrame(computedTables(), indexPalette(), 0);
    ASSERT_EQ(first.size(), QSize(160, 65));
    ASSERT_EQ(first.depth(), 24);
    const int row0[] = {24, 25, 25, 25, 25, 34, 34, 34};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(texelAt(first, x, 0), row0[x]) << x;
    EXPECT_EQ(texelAt(first, 80, 32), 44);
    EXPECT_EQ(texelAt(first, 0, 64), 56);
    EXPECT_EQ(texelAt(first, 159, 64), 24);

    const QImage second = renderFrame(computedTables(), indexPalette(), 1);
    // Counters 0 and 1 have equal offsets, so only the scroll differs: each texel moves up one row
    // of 8, which is + 56 modulo 64. Texel 24 becomes 16.
    for (int y = 0; y < 65; ++y)
        for (int x = 0; x < 160; ++x)
            ASSERT_EQ(texelAt(second, x, y), (texelAt(first, x, y) + 56) % 64) << x << "," << y;
}

TEST(RenderFrame, MirroredHalfEqualsComputingEveryPixel) {
    Palette texture{};
    // Each channel takes a different value for each of the 64 texels, so one wrong texel or a
    // swapped channel shows up.
    for (int t = 0; t < 64; ++t)
        texture[t / 8][t % 8] = static_cast<TColor>(0x010203 * t) ^ 0x5A3C0F; // all channels differ
    for (std::int32_t counter : {0, 1, 7, 24, 48, 1000, 123456789, Max, Min, -1, -24, -999999}) {
        SCOPED_TRACE(counter);
        const QImage frame = renderFrame(computedTables(), texture, counter);
        EXPECT_EQ(frame, referenceFrame(computedTables(), texture, counter));
        EXPECT_EQ(frame, frame.mirrored(true, true)) << "point-symmetric about the centre";
    }
}

TEST(RenderFrame, ZeroTablesAndPaletteDrawBlack) {
    // make_unique value-initialises the tables, so every entry is zero.
    const auto zero = std::make_unique<InversionTables>();
    QImage black(160, 65, QImage::Format_RGB888);
    black.fill(Qt::black);
    for (std::int32_t counter : {0, 5, Min})
        EXPECT_EQ(renderFrame(*zero, Palette{}, counter), black) << counter;
}
