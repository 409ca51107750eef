/*
 * Checks the animation's frame arithmetic from the bottom up: counter wrap and texture scroll,
 * window offsets, whole frames, then the packed and zoomed words and the account given of a single
 * pixel. Frames are anchored first to known texels and to a separately computed reference frame.
 * The word and pixel tests then take renderFrame as their yardstick, so an error there can surface
 * in them too. Where a test uses FrameTables, deriveFrameTables must fill them from the inversion
 * tables before anything is rendered or looked up.
 */
#include "frame.h"
#include "reference_frame.h"
#include "support.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace testing_support;

namespace {

// Turns the frame by 180 degrees: (0, 0) takes the pixel of (159, 64), and the middle row, 32,
// maps onto itself reversed from left to right.
Frame mirrored(const Frame& frame) {
    Frame turned{};
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x)
            turned.rows[y][x] = frame.at(FrameWidth - 1 - x, FrameHeight - 1 - y);
    return turned;
}

constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();

} // namespace

TEST(FrameCounter, WrapsAndScrollsOneRowPerStep) {
    EXPECT_EQ(nextFrameCounter(0), 1);
    EXPECT_EQ(nextFrameCounter(-1), 0);
    // The counter wraps from the largest value to the smallest, so the step must not be a plain
    // signed addition, which would overflow.
    EXPECT_EQ(nextFrameCounter(Max), Min);
    // The row is the counter modulo 8, never negative: -1 gives 7, where the % operator would give
    // -1. Because 8 divides 2^32, the rows run on without a break across the wrap, Max giving 7
    // and Min 0.
    const struct {
        std::int32_t counter;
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
        EXPECT_EQ(offsetsLine(o), k.line);
        // Both windows move with the same two swings, so their distance is fixed at 64 rows and
        // 159 columns, one less than the frame's height and width.
        EXPECT_EQ(o.v20, o.v10 + 64);
        EXPECT_EQ(o.u20, o.u10 + 159);
        // The limits follow from rounding by adding 0.5 and truncating toward zero. The vertical
        // swing runs from 32 down to trunc(-31.5) = -31, so v10 = 40 - swing lies in 8 to 71; the
        // horizontal one runs from 31 to -30, so u10 = 32 - swing lies in 1 to 62.
        EXPECT_TRUE(o.v10 >= 8 && o.v10 <= 71 && o.u10 >= 1 && o.u10 <= 62) << offsetsLine(o);
    }
}

TEST(FrameOffsets, StayInsideTheTablesForEveryCounterNearTheWrap) {
    // The loop variable is 64 bits wide because it runs past Max; the casts below fold Max + 1
    // onto Min, as the frame counter itself wraps.
    for (std::int64_t c = std::int64_t{Max} - 2000; c <= std::int64_t{Max} + 2000; ++c) {
        const auto counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(c));
        const FrameOffsets o = frameOffsets(counter);
        ASSERT_TRUE(o.v10 >= 8 && o.v10 <= 71 && o.u10 >= 1 && o.u10 <= 62) << counter;
    }
}

// The renderer and the long-way oracle alike show the texels known for the first two frames.
TEST(RenderFrame, FirstTwoFramesShowTheKnownTexels) {
    // Both functions go through one pointer type, which also settles that the renderFrame called
    // is the one taking InversionTables.
    const struct {
        const char* name;
        Frame (*render)(const InversionTables&, const Palette&, std::int32_t);
    } renderers[] = {{"renderFrame", renderFrame}, {"referenceFrame", referenceFrame}};
    for (const auto& r : renderers) {
        SCOPED_TRACE(r.name);
        const Frame first = r.render(computedTables(), indexPalette(), 0);
        const int row0[] = {24, 25, 25, 25, 25, 34, 34, 34};
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(texelAt(first, x, 0), row0[x]) << x;
        EXPECT_EQ(texelAt(first, 80, 32), 44);
        EXPECT_EQ(texelAt(first, 0, 64), 56);
        EXPECT_EQ(texelAt(first, 159, 64), 24);

        const Frame second = r.render(computedTables(), indexPalette(), 1);
        // Counters 0 and 1 have equal offsets, so only the scroll differs. Adding 56 modulo 64
        // moves back one texture row of 8 texels: 24 becomes 80 % 64 = 16.
        for (int y = 0; y < 65; ++y)
            for (int x = 0; x < 160; ++x)
                ASSERT_EQ(texelAt(second, x, y), (texelAt(first, x, y) + 56) % 64) << x << "," << y;
    }
}

TEST(RenderFrame, MirroredHalfEqualsComputingEveryPixel) {
    Palette texture{};
    // The bytes of the product are t, 2t and 3t, at most 63 * 3 = 189, so none carries into the
    // next and the 64 colours are distinct. A wrong texel therefore cannot pass by sharing the
    // right one's colour.
    for (int t = 0; t < 64; ++t)
        texture[t / 8][t % 8] = static_cast<TColor>(0x010203 * t) ^ 0x5A3C0F; // all channels differ
    for (std::int32_t counter : {0, 1, 7, 24, 48, 1000, 123456789, Max, Min, -1, -24, -999999}) {
        SCOPED_TRACE(counter);
        const Frame frame = renderFrame(computedTables(), texture, counter);
        // The two checks differ in kind: the reference catches wrong pixels in either half, while
        // the symmetry check needs no second renderer.
        EXPECT_EQ(frame, referenceFrame(computedTables(), texture, counter));
        EXPECT_EQ(frame, mirrored(frame)) << "point-symmetric about the centre";
    }
}

// The words a window draws are the frame's pixels, each channel in its place and opaque; the
// texture's channels all differ, so a swap of red and blue shows.
TEST(RenderFrameWords, HoldTheFramesPixels) {
    Palette texture{};
    for (int t = 0; t < 64; ++t)
        texture[t / 8][t % 8] = static_cast<TColor>(0x010203 * t) ^ 0x5A3C0F;
    const auto tables = std::make_unique<FrameTables>();
    deriveFrameTables(computedTables(), *tables);
    std::vector<std::uint32_t> words(FrameWidth * FrameHeight);
    for (std::int32_t counter : {0, 1, 7, 24, 1000, Max, Min, -1}) {
        SCOPED_TRACE(counter);
        // The same buffer serves every counter, so a word left unwritten would keep the previous
        // frame's pixel and show up wherever the two frames differ.
        renderFrameWords(*tables, texture, counter, FrameWords(words.data(), words.size()));
        const Frame frame = renderFrame(*tables, texture, counter);
        for (int y = 0; y < FrameHeight; ++y)
            for (int x = 0; x < FrameWidth; ++x) {
                // Words are 0xAARRGGBB, while TColor holds red in its low byte: texel 0, 0x5A3C0F,
                // becomes 0xFF0F3C5A.
                const Rgb p = frame.at(x, y);
                ASSERT_EQ(words[y * FrameWidth + x],
                          0xFF000000u | std::uint32_t{p.r} << 16 | std::uint32_t{p.g} << 8 | p.b)
                    << x << "," << y;
            }
    }
}

// Each pixel of the rows asked for becomes a zoom x zoom block where its rows lie, and the words
// between one zoomed row and the next stay as they were.
TEST(ZoomFrameWords, EachPixelABlockAndNothingBesideIt) {
    std::vector<std::uint32_t> words(FrameWidth * FrameHeight);
    // Multiplying by an odd number modulo 2^32 keeps distinct indices distinct, so each source
    // word is unique and a block taken from the wrong pixel is noticed.
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<std::uint32_t>(i * 2654435761u);
    const struct {
        int zoom;
        FrameRows rows;
    } cases[] = {{1, {0, FrameHeight}}, {2, {13, 13}}, {3, {0, FrameHeight}},
                 {4, {26, 13}},         {5, {39, 13}}, {6, {52, 13}},
                 {7, {0, FrameHeight}}, {8, {13, 13}}, {9, {64, 1}}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.zoom);
        // The stride is five words wider than the picture, and the buffer holds one more zoomed
        // row than asked for, so writing past the right edge or below the last row changes a
        // marker word.
        const int width = FrameWidth * k.zoom, stride = width + 5;
        const std::uint32_t untouched = 0xDEADBEEF;
        std::vector<std::uint32_t> zoomed(
            static_cast<std::size_t>(stride) * (k.rows.count + 1) * k.zoom, untouched);
        zoomFrameWords(FrameWords(words.data(), words.size()), k.rows, k.zoom, zoomed.data(),
                       stride);
        for (int y = 0; y < (k.rows.count + 1) * k.zoom; ++y)
            for (int x = 0; x < stride; ++x) {
                const bool inside = x < width && y < k.rows.count * k.zoom;
                const std::size_t frameRow = k.rows.first + y / k.zoom;
                ASSERT_EQ(zoomed[static_cast<std::size_t>(y) * stride + x],
                          inside ? words[frameRow * FrameWidth + x / k.zoom] : untouched)
                    << x << "," << y;
            }
    }
}

TEST(RenderFrame, ZeroTablesAndPaletteDrawBlack) {
    const auto zero = std::make_unique<InversionTables>();
    const Frame black{};
    for (std::int32_t counter : {0, 5, Min})
        EXPECT_EQ(renderFrame(*zero, Palette{}, counter), black) << counter;
}

// What the inspector tells of a pixel, against the same worked out on its own: the two cells
// from the swings, their bytes from the inversion tables, and the texel the frame shows there,
// in both halves of the frame and across the wrap.
TEST(PixelSource, TheCellsAndTexelOfAPixel) {
    const auto derived = std::make_unique<FrameTables>();
    deriveFrameTables(computedTables(), *derived);
    const InversionTables& t = computedTables();
    const struct {
        int x, y;
    } pixels[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {80, 32}, {159, 64}, {0, 64}, {157, 3}, {42, 17}};
    for (const std::int32_t counter : {0, 1, 24, 48, -1, -37, Max, Min}) {
        const Frame frame = renderFrame(*derived, indexPalette(), counter);
        const double c = counter;
        const int a = static_cast<int>(std::trunc(std::cos(c / 7.6234) * 32 + 0.5));
        const int b = static_cast<int>(std::trunc(std::cos(c / 20) * 31 + 0.5));
        for (const auto& p : pixels) {
            SCOPED_TRACE(std::to_string(counter) + " at " + std::to_string(p.x) + "," +
                         std::to_string(p.y));
            const PixelSource s = pixelSource(*derived, counter, p.x, p.y);
            // The second cell moves against the pixel, the first with it. Putting (159 - x, 64 -
            // y) into r1 and c1 yields r2 and c2, so reflected pixels use the same two cells
            // swapped, which is why the frame is point-symmetric.
            const int r1 = 40 - a + p.y, c1 = 32 - b + p.x, r2 = 104 - a - p.y, c2 = 191 - b - p.x;
            EXPECT_EQ(std::vector<int>({s.x, s.y, s.r1, s.c1, s.r2, s.c2}),
                      std::vector<int>({p.x, p.y, r1, c1, r2, c2}));
            // A cell's value is its v times 8 plus its u. At counter 0, pixel (0, 0) has cells
            // worth 20 and 4, which add up to texel 24.
            EXPECT_EQ(s.m1, t.v[r1][c1] * 8 + t.u[r1][c1]);
            EXPECT_EQ(s.m2, t.v[r2][c2] * 8 + t.u[r2][c2]);
            EXPECT_EQ(s.texel, texelAt(frame, p.x, p.y));
        }
    }
}

// The line names the worked example's first pixel as the table files document it.
TEST(PixelSource, TheLineOfAPixel) {
    const auto derived = std::make_unique<FrameTables>();
    deriveFrameTables(computedTables(), *derived);
    Palette texture{};
    // Texel 24 is row 24 / 8 = 3, column 0. All other texels stay black, so the neighbouring
    // pixel, texel 25, prints #000000.
    texture[3][0] = 0x5500AA; // red 170, blue 85: code 2
    EXPECT_EQ(pixelLine(pixelSource(*derived, 0, 0, 0), texture),
              "pixel (0, 0): map (8, 1) = 20, map (72, 160) = 4, texel 24 (row 3, column 0), "
              "#AA0055, code 2");
    EXPECT_EQ(pixelLine(pixelSource(*derived, 0, 1, 0), texture),
              "pixel (1, 0): map (8, 2) = 20, map (72, 159) = 5, texel 25 (row 3, column 1), "
              "#000000, code 1");
    // The columns with bit 1 set are copied from the point reflection, and say so.
    for (const auto& [x, y, from] :
         {std::tuple{30, 0, "(129, 64)"}, {3, 10, "(156, 54)"}, {159, 64, "(0, 0)"}}) {
        // Since 159 ends in five one bits, 159 - x flips bit 1 of x, so a copied column always has
        // a computed one as its source: 30 has the bit set, 129 does not.
        const std::string line = pixelLine(pixelSource(*derived, 0, x, y), texture);
        EXPECT_TRUE(line.starts_with("pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                     "), mirrored from " + from + ": "))
            << line;
    }
    for (const auto& [x, y] : {std::pair{1, 0}, {4, 64}, {157, 3}})
        EXPECT_EQ(pixelLine(pixelSource(*derived, 0, x, y), texture).find("mirrored"),
                  std::string::npos)
            << x << "," << y;
}
