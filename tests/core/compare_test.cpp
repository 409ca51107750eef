// Finding the effect's frame in a screenshot of the target: the counter, the place and the zoom
// of a frame drawn into a larger picture with its colours a few steps off, and exactly the
// pixels that were changed in it.
#include "compare.h"
#include "support.h"

#include <gtest/gtest.h>
#include <memory>
#include <random>

using namespace testing_support;

namespace {

// A texture of the five target colours alone, so that every pixel is compared.
Palette targetTexture() {
    Palette texture{};
    for (int t = 0; t < 64; ++t)
        texel(texture, t) = CodedColours[(t * 7 + t / 8) % 5].colour;
    return texture;
}

Rgb32 rgb32(TColor c) {
    return 0xFF000000 | static_cast<Rgb32>(redOf(c)) << 16 | static_cast<Rgb32>(greenOf(c)) << 8 |
           blueOf(c);
}

// A channel a few steps off, as an emulator's palette is.
Rgb32 shifted(Rgb32 c, int step) {
    const auto channel = [&](int shift) {
        const int v = static_cast<int>(c >> shift & 0xFF) + step;
        return static_cast<Rgb32>(std::clamp(v, 0, 255)) << shift;
    };
    return 0xFF000000 | channel(16) | channel(8) | channel(0);
}

struct Shot {
    Picture picture;
    void square(int left, int top, int zoom, Rgb32 colour) {
        for (int y = top; y < top + zoom; ++y)
            for (int x = left; x < left + zoom; ++x)
                picture.pixels[static_cast<std::size_t>(y) * picture.width + x] = colour;
    }
    Bitmap bitmap() const {
        const std::string bytes = bitmapBytes(picture);
        return decodeBitmap({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                            WholeImage);
    }
};

// A screenshot of `width` x `height` in noise of the target colours, frame `counter` drawn in
// it at `zoom` with its top-left at (left, top), each colour `step` steps off.
Shot shotOf(const FrameTables& tables, std::int32_t counter, int width, int height, int zoom,
            int left, int top, int step) {
    Shot shot{{width, height, std::vector<Rgb32>(static_cast<std::size_t>(width) * height)}};
    std::mt19937 noise(12345);
    for (Rgb32& pixel : shot.picture.pixels)
        pixel = shifted(rgb32(CodedColours[noise() % 5].colour), step);
    const Frame frame = renderFrame(tables, targetTexture(), counter);
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x) {
            const Rgb p = frame.at(x, y);
            shot.square(left + zoom * x, top + zoom * y, zoom,
                        shifted(0xFF000000 | Rgb32{p.r} << 16 | Rgb32{p.g} << 8 | p.b, step));
        }
    return shot;
}

struct Session {
    Session() { deriveFrameTables(computedTables(), *tables); }
    std::unique_ptr<FrameTables> tables = std::make_unique<FrameTables>();
    ColourCodes codes = [] {
        ColourCodes c{};
        deriveColourCodes(targetTexture(), c);
        return c;
    }();
};

} // namespace

// Each frame is found at its counter, place and zoom, its colours a few steps off.
TEST(CompareScreenshot, FindsTheFramesCounterPlaceAndZoom) {
    const Session s;
    // The loop from 0 searched whole once; elsewhere the counters around the frame's, which
    // finds the same and takes less time in the sanitizers' builds.
    const struct {
        std::int32_t counter, first;
        int frames, width, height, zoom, left, top, step;
    } cases[] = {
        {0, 0, 16, 160, 65, 1, 0, 0, 0},        {137, 0, 384, 640, 300, 3, 37, 41, 4},
        {383, 376, 8, 400, 200, 2, 5, 60, -6},  {-1, -10, 16, 1300, 530, 8, 13, 7, 3},
        {250, 240, 16, 330, 140, 2, 10, 10, 9},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.counter) + " at zoom " + std::to_string(k.zoom));
        const Shot shot =
            shotOf(*s.tables, k.counter, k.width, k.height, k.zoom, k.left, k.top, k.step);
        const auto match = findFrame(shot.bitmap(), *s.tables, s.codes, k.first, k.frames);
        ASSERT_TRUE(match);
        EXPECT_EQ(match->counter, k.counter);
        EXPECT_EQ(match->zoom, k.zoom);
        EXPECT_EQ(match->left, k.left);
        EXPECT_EQ(match->top, k.top);
        EXPECT_TRUE(match->differing.empty()) << match->differing.size();
        EXPECT_EQ(match->uncompared, 0);
    }
}

// The pixels changed in the screenshot, and only they, are told with the codes expected and
// found.
TEST(CompareScreenshot, TellsExactlyThePixelsThatDiffer) {
    const Session s;
    Shot shot = shotOf(*s.tables, 137, 640, 300, 3, 37, 41, 4);
    const auto frame = findFrame(shot.bitmap(), *s.tables, s.codes, 137, 1);
    ASSERT_TRUE(frame);
    const struct {
        int x, y;
    } changed[] = {{0, 0}, {159, 0}, {80, 32}, {3, 64}, {100, 10}, {101, 10}};
    std::vector<DifferingPixel> expected;
    const Frame drawn = renderFrame(*s.tables, targetTexture(), 137);
    for (const auto& c : changed) {
        const Rgb p = drawn.at(c.x, c.y);
        const int code = colourCode(static_cast<TColor>(p.r | p.g << 8 | p.b << 16));
        const int other = code % 5 + 1;
        shot.square(37 + 3 * c.x, 41 + 3 * c.y, 3, rgb32(CodedColours[other - 1].colour));
        expected.push_back({c.x, c.y, code, other});
    }
    std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
        return std::pair(a.y, a.x) < std::pair(b.y, b.x);
    });
    const auto match = findFrame(shot.bitmap(), *s.tables, s.codes, 100, 100);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->counter, 137);
    EXPECT_EQ(std::tuple(match->left, match->top, match->zoom), std::tuple(37, 41, 3));
    ASSERT_EQ(match->differing.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(match->differing[i].x, expected[i].x) << i;
        EXPECT_EQ(match->differing[i].y, expected[i].y) << i;
        EXPECT_EQ(match->differing[i].expected, expected[i].expected) << i;
        EXPECT_EQ(match->differing[i].found, expected[i].found) << i;
    }
}

// No frame where none fits or no run of one shows: a screenshot smaller than the frame, one of
// a single colour, or a frame of counters that were not searched.
TEST(CompareScreenshot, NoFrameWhereNoneLinesUp) {
    const Session s;
    for (const auto& [width, height] : {std::pair{159, 65}, {160, 64}, {1300, 129}}) {
        const Shot small{
            {width, height, std::vector<Rgb32>(std::size_t(width) * height, 0xFFFFFFFF)}};
        EXPECT_FALSE(findFrame(small.bitmap(), *s.tables, s.codes, 0, 384))
            << width << "," << height;
    }
    const Shot plain{{640, 400, std::vector<Rgb32>(640 * 400, 0xFFAA0055)}};
    EXPECT_FALSE(findFrame(plain.bitmap(), *s.tables, s.codes, 0, 384));
    const Shot elsewhere = shotOf(*s.tables, 137, 200, 100, 1, 20, 20, 0);
    const auto match = findFrame(elsewhere.bitmap(), *s.tables, s.codes, 0, 10);
    EXPECT_TRUE(!match || !match->differing.empty()) << "no frame of 0 to 9 is frame 137";
}

// The lines both programs tell a comparison by.
TEST(CompareScreenshot, TheLinesOfAComparison) {
    FrameMatch match{50, 12, 30, 3, {{1, 2, 4, 3}, {5, 6, 2, 1}}, 646};
    EXPECT_EQ(matchLine(match), "counter 50 at (12, 30), zoom 3: 2 of the 9754 pixels differ (646 "
                                "of texels that code 0 not compared)");
    match.differing.clear();
    match.uncompared = 0;
    EXPECT_EQ(matchLine(match), "counter 50 at (12, 30), zoom 3: all 10400 pixels match");
    EXPECT_EQ(noMatchLine(2147483600, 384, "shot.png"),
              "no frame of the counters 2147483600 to -2147483313 is found in \"shot.png\"");
}

// The difference picture is the frame as the target draws it, the pixels that differ in
// magenta, those of texels that code 0 in grey.
TEST(CompareScreenshot, TheDifferencePicture) {
    const Session s;
    Palette texture = targetTexture();
    texture[0][0] = 0x123456; // codes 0
    const FrameMatch match{137, 0, 0, 1, {{3, 4, 2, 1}, {159, 64, 5, 4}}, 0};
    const Frame drawn = differenceFrame(*s.tables, texture, match);
    Frame expected = renderFrame(*s.tables, targetColours(texture, UncomparedColour), 137);
    for (const auto& d : match.differing)
        expected.rows[d.y][d.x] = {0xFF, 0x00, 0xFF};
    EXPECT_EQ(drawn, expected);
    int grey = 0;
    for (const auto& row : drawn.rows)
        grey += static_cast<int>(std::count(row.begin(), row.end(), Rgb{0x80, 0x80, 0x80}));
    EXPECT_GT(grey, 0) << "texel 0 shows somewhere in frame 137";
}

// A frame shown twice is told at the higher, then leftmost, place.
TEST(CompareScreenshot, OfTwoPlacesAsGoodTheFirst) {
    const Session s;
    Shot shot = shotOf(*s.tables, 200, 400, 300, 1, 210, 20, 0);
    const Shot second = shotOf(*s.tables, 200, 400, 300, 1, 30, 150, 0);
    for (int y = 150; y < 150 + FrameHeight; ++y)
        for (int x = 30; x < 30 + FrameWidth; ++x)
            shot.picture.pixels[static_cast<std::size_t>(y) * 400 + x] = second.picture.at(x, y);
    const auto match = findFrame(shot.bitmap(), *s.tables, s.codes, 190, 20);
    ASSERT_TRUE(match);
    EXPECT_EQ(std::tuple(match->counter, match->left, match->top), std::tuple(200, 210, 20));
}
