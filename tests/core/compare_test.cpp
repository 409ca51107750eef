// Finding the effect's frame in a screenshot of the target: the counter, the place and the zoom
// of a frame drawn into a larger picture with its colours a few steps off, and exactly the
// pixels that were changed in it.
#include "compare.h"
#include "failing_allocation.h"
#include "support.h"

#include <algorithm>
#include <atomic>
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

// The same rows again from row 4: the frames of counters 4 apart are the same.
Palette halfRowTexture() {
    Palette texture{};
    for (int t = 0; t < 64; ++t)
        texel(texture, t) = CodedColours[(t % 32 * 7 + t % 32 / 8) % 5].colour;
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

Rgb32 rgb32(Rgb p) {
    return 0xFF000000 | Rgb32{p.r} << 16 | Rgb32{p.g} << 8 | p.b;
}

// A picture in noise of the target colours.
Shot noiseShot(int width, int height, int step = 0, unsigned seed = 12345) {
    Shot shot{{width, height, std::vector<Rgb32>(static_cast<std::size_t>(width) * height)}};
    std::mt19937 noise(seed);
    for (Rgb32& pixel : shot.picture.pixels)
        pixel = shifted(rgb32(CodedColours[noise() % 5].colour), step);
    return shot;
}

// `frame` drawn into `shot` at `zoom` with its top-left at (left, top), each colour `step`
// steps off; only its rows [fromRow, toRow).
void draw(Shot& shot, const Frame& frame, int zoom, int left, int top, int step = 0,
          int fromRow = 0, int toRow = FrameHeight) {
    for (int y = fromRow; y < toRow; ++y)
        for (int x = 0; x < FrameWidth; ++x)
            shot.square(left + zoom * x, top + zoom * y, zoom,
                        shifted(rgb32(frame.at(x, y)), step));
}

// A screenshot of `width` x `height` in noise of the target colours, frame `counter` drawn in
// it at `zoom` with its top-left at (left, top), each colour `step` steps off.
Shot shotOf(const FrameTables& tables, std::int32_t counter, int width, int height, int zoom,
            int left, int top, int step) {
    Shot shot = noiseShot(width, height, step);
    draw(shot, renderFrame(tables, targetTexture(), counter), zoom, left, top, step);
    return shot;
}

struct Session {
    explicit Session(const Palette& texture = targetTexture()) {
        deriveFrameTables(computedTables(), *tables);
        deriveColourCodes(texture, codes);
    }
    std::unique_ptr<FrameTables> tables = std::make_unique<FrameTables>();
    ColourCodes codes{};
    Comparison compare(const Shot& shot, CompareRange range, const CompareJob& job = {}) const {
        return compareScreenshot(shot.bitmap(), *tables, codes, range, job);
    }
};

// Whether no counter nearer `first` than `named` shows the frame `named` shows.
bool nearestShowing(std::int32_t first, std::int32_t named) {
    const FrameShape shape = frameShape(named);
    const std::int64_t distance = std::abs(std::int64_t{named} - first);
    for (std::int64_t d = 0; d < distance; ++d)
        if (frameShape(advancedCounter(first, d)) == shape ||
            frameShape(advancedCounter(first, -d)) == shape)
            return false;
    return frameShape(named) == shape;
}

} // namespace

// Each frame is found at its place and zoom, its colours a few steps off, and named by the
// counter nearest the first that shows it, or the first of the range searched.
TEST(CompareScreenshot, FindsTheFramesCounterPlaceAndZoom) {
    const Session s;
    const struct {
        std::int32_t counter, first;
        std::int64_t frames;
        int width, height, zoom, left, top, step;
    } cases[] = {
        {0, 0, 16, 160, 65, 1, 0, 0, 0},
        {137, 0, 384, 640, 300, 3, 37, 41, 4},
        {383, 376, 8, 400, 200, 2, 5, 60, -6},
        {-1, -10, 16, 1300, 530, 8, 13, 7, 3},
        {250, 240, 16, 330, 140, 2, 10, 10, 9},
        // Any counter, outside every loop searched before.
        {1000, 1000, 0, 500, 200, 3, 11, 5, 2},
        {2500, 0, 0, 400, 200, 1, 100, 70, 0},
        {-2147483000, -2147483000, 0, 400, 200, 2, 0, 1, 0},
        {2147483647, 0, 0, 400, 200, 1, 7, 9, 0},
        // Flush with the right and bottom edges, at an odd place.
        {77, 0, 0, 323, 133, 2, 3, 3, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.counter) + " at zoom " + std::to_string(k.zoom));
        const Shot shot =
            shotOf(*s.tables, k.counter, k.width, k.height, k.zoom, k.left, k.top, k.step);
        const Comparison c = s.compare(shot, {k.first, k.frames});
        ASSERT_TRUE(c.found()) << candidateLine(c);
        const FrameMatch& match = *c.best;
        EXPECT_EQ(frameShape(match.counter), frameShape(k.counter));
        if (k.frames != 0 || k.first == k.counter)
            EXPECT_EQ(match.counter, k.counter);
        else
            EXPECT_TRUE(nearestShowing(k.first, match.counter)) << match.counter;
        EXPECT_EQ(match.zoom, k.zoom);
        EXPECT_EQ(match.left, k.left);
        EXPECT_EQ(match.top, k.top);
        EXPECT_TRUE(match.differing.empty()) << match.differing.size();
        EXPECT_EQ(match.uncompared, 0);
        EXPECT_NE(match.next, match.counter);
        EXPECT_EQ(frameShape(match.next), frameShape(match.counter));
    }
}

// Counters name the frame they show: the offsets and the counter mod 8 decide it, and the code
// of each pixel the comparison reads is the texel the frame draws.
TEST(CompareScreenshot, AFramesShapeIsItsOffsetsAndScroll) {
    for (const std::int32_t counter : {0, 1, 8, 137, 1000, -1, 2147483647}) {
        const FrameShape s = frameShape(counter);
        EXPECT_EQ(offsetsLine(s.offsets), offsetsLine(frameOffsets(counter))) << counter;
        EXPECT_EQ(s.scroll, scrollRow(counter)) << counter;
    }
    EXPECT_EQ(offsetsLine(frameShape(0).offsets), offsetsLine(frameShape(1).offsets));
    EXPECT_FALSE(frameShape(0) == frameShape(1)) << "the scroll changes between 0 and 1";
    EXPECT_FALSE(frameShape(0) == frameShape(8)) << "the offsets change between 0 and 8";
}

// The pixels changed in the screenshot, and only they, are told with the codes expected and
// found.
TEST(CompareScreenshot, TellsExactlyThePixelsThatDiffer) {
    const Session s;
    Shot shot = shotOf(*s.tables, 137, 640, 300, 3, 37, 41, 4);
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
    for (const CompareRange range : {CompareRange{100, 100}, CompareRange{0, 0}}) {
        const Comparison c = s.compare(shot, range);
        ASSERT_TRUE(c.found()) << candidateLine(c);
        const FrameMatch& match = *c.best;
        EXPECT_EQ(frameShape(match.counter), frameShape(137));
        EXPECT_EQ(std::tuple(match.left, match.top, match.zoom), std::tuple(37, 41, 3));
        ASSERT_EQ(match.differing.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(match.differing[i].x, expected[i].x) << i;
            EXPECT_EQ(match.differing[i].y, expected[i].y) << i;
            EXPECT_EQ(match.differing[i].expected, expected[i].expected) << i;
            EXPECT_EQ(match.differing[i].found, expected[i].found) << i;
        }
    }
}

// A square is read at its centre: an emulator that draws the corner of each square in another
// colour (a grid between the pixels) shows the frame all the same.
TEST(CompareScreenshot, ReadsEachSquareAtItsCentre) {
    const Session s;
    for (const int zoom : {3, 4}) {
        SCOPED_TRACE(zoom);
        Shot shot = shotOf(*s.tables, 300, 800, 400, zoom, 31, 22, 0);
        const Frame drawn = renderFrame(*s.tables, targetTexture(), 300);
        for (int y = 0; y < FrameHeight; ++y)
            for (int x = 0; x < FrameWidth; ++x) {
                const Rgb p = drawn.at(x, y);
                const int code = colourCode(static_cast<TColor>(p.r | p.g << 8 | p.b << 16));
                shot.square(31 + zoom * x, 22 + zoom * y, 1,
                            rgb32(CodedColours[code % 5].colour)); // another code
            }
        const Comparison c = s.compare(shot, {0, 0});
        ASSERT_TRUE(c.found()) << candidateLine(c);
        EXPECT_EQ(std::tuple(c.best->left, c.best->top, c.best->zoom), std::tuple(31, 22, zoom));
        EXPECT_TRUE(c.best->differing.empty()) << c.best->differing.size();
    }
}

// No frame where none fits or no run of one shows: a screenshot smaller than the frame, one of
// a single colour; and nothing is passed off as a match that is none: a frame of counters that
// were not searched, noise of the target colours, a port that swapped u and v, the credits
// image itself. The best candidate is named.
TEST(CompareScreenshot, NoFrameWhereNoneIsShown) {
    const Session s;
    for (const auto& [width, height] : {std::pair{159, 65}, {160, 64}, {1300, 129}}) {
        const Shot small{
            {width, height, std::vector<Rgb32>(std::size_t(width) * height, 0xFFFFFFFF)}};
        const Comparison c = s.compare(small, {0, 0});
        EXPECT_FALSE(c.best) << width << "," << height;
    }
    const Shot plain{{640, 400, std::vector<Rgb32>(640 * 400, 0xFFAA0055)}};
    EXPECT_FALSE(s.compare(plain, {0, 0}).best);

    const Shot elsewhere = shotOf(*s.tables, 137, 200, 100, 1, 20, 20, 0);
    const Comparison notSearched = s.compare(elsewhere, {0, 10});
    EXPECT_FALSE(notSearched.found()) << "no frame of 0 to 9 is frame 137";

    const Comparison noise = s.compare(noiseShot(900, 700, 0, 777), {0, 0});
    EXPECT_FALSE(noise.found()) << candidateLine(noise);

    // The port's map bytes hold U·8 + V where the tables hold V·8 + U.
    auto swapped = std::make_unique<FrameTables>(*s.tables);
    for (auto* table : {&swapped->forward, &swapped->reversed})
        for (auto& row : *table)
            for (std::uint8_t& m : row)
                m = static_cast<std::uint8_t>((m & 7) << 3 | m >> 3);
    for (const std::int32_t counter : {0, 347, 1000}) {
        Shot port = noiseShot(700, 300, 0, 99);
        draw(port, renderFrame(*swapped, targetTexture(), counter), 2, 50, 60);
        const Comparison c = s.compare(port, {0, 0});
        EXPECT_FALSE(c.found()) << counter << ": " << matchLine(*c.best);
    }

    const Bitmap credits = readBitmap(INVMAP_SAMPLE_IMAGE, WholeImage);
    Palette sampled{};
    sampleTexturePalette(credits, sampled);
    const Session sample(sampled);
    EXPECT_FALSE(compareScreenshot(credits, *sample.tables, sample.codes, {0, 0}).found());
}

// A frame that more than a quarter of whose pixels differ is only the best candidate; up to a
// quarter, a match.
TEST(CompareScreenshot, AMatchDiffersInAQuarterOfItsPixelsAtMost) {
    const Session s;
    const Frame drawn = renderFrame(*s.tables, targetTexture(), 600);
    for (const auto& [changedRows, found] : {std::pair{16, true}, {17, false}}) {
        SCOPED_TRACE(changedRows);
        Shot shot = noiseShot(400, 200);
        draw(shot, drawn, 1, 30, 40);
        // Rows from the bottom in the code after their own: 160 of 10400 pixels a row.
        for (int y = FrameHeight - changedRows; y < FrameHeight; ++y)
            for (int x = 0; x < FrameWidth; ++x) {
                const Rgb p = drawn.at(x, y);
                const int code = colourCode(static_cast<TColor>(p.r | p.g << 8 | p.b << 16));
                shot.square(30 + x, 40 + y, 1, rgb32(CodedColours[code % 5].colour));
            }
        const Comparison c = s.compare(shot, {0, 0});
        ASSERT_TRUE(c.best);
        EXPECT_EQ(c.found(), found) << candidateLine(c);
        EXPECT_EQ(c.best->differing.size(), std::size_t(160 * changedRows));
        EXPECT_EQ(c.doubt, found ? CompareDoubt::None : CompareDoubt::ManyDiffer);
        EXPECT_EQ(std::tuple(c.best->left, c.best->top), std::tuple(30, 40));
    }
}

// A match must be told by its pixels from every other reading of them: another counter's frame
// that is the same, the same frame one square off or at another zoom, that fits about as well.
TEST(CompareScreenshot, AMatchIsOneThePixelsTellFromAnyOther) {
    {
        const Session s(halfRowTexture());
        Shot shot = noiseShot(400, 200);
        const Frame frame = renderFrame(*s.tables, halfRowTexture(), 1000);
        draw(shot, frame, 1, 20, 30);
        const Comparison c = s.compare(shot, {1000, 0});
        ASSERT_TRUE(c.best);
        EXPECT_EQ(c.doubt, CompareDoubt::OtherFrame);
        EXPECT_EQ(frameShape(c.rivalCounter).offsets.v10, frameShape(1000).offsets.v10);
        EXPECT_EQ((c.rivalCounter - c.best->counter) & 7, 4) << c.rivalCounter;
        // A range that holds only one of the two tells them apart.
        EXPECT_TRUE(s.compare(shot, {1000, 1}).found());
    }
    const Session s;
    const Frame frame = renderFrame(*s.tables, targetTexture(), 420);
    {
        // The left two fifths one pixel off.
        Shot shot = noiseShot(400, 200);
        draw(shot, frame, 1, 21, 30);
        Shot left = noiseShot(400, 200);
        draw(left, frame, 1, 20, 30);
        for (int y = 30; y < 30 + FrameHeight; ++y)
            for (int x = 20; x < 20 + FrameWidth * 2 / 5; ++x)
                shot.picture.pixels[std::size_t(y) * 400 + x] = left.picture.at(x, y);
        const Comparison c = s.compare(shot, {0, 0});
        ASSERT_TRUE(c.best);
        EXPECT_EQ(c.doubt, CompareDoubt::OtherPlace) << candidateLine(c);
    }
    {
        // The top at zoom 2, the rest at zoom 3, from the same corner.
        Shot shot = noiseShot(600, 300);
        draw(shot, frame, 3, 10, 20);
        draw(shot, frame, 2, 10, 20, 0, 0, 40);
        const Comparison c = s.compare(shot, {0, 0});
        ASSERT_TRUE(c.best);
        EXPECT_EQ(c.doubt, CompareDoubt::OtherZoom) << candidateLine(c);
        EXPECT_EQ(c.best->zoom, 3);
        EXPECT_EQ(c.rivalZoom, 2);
    }
}

// Any screenshot costs a bounded time: rows that repeat one run the frames share, and tiles of
// one frame, are searched once each and found at the highest, then leftmost, place.
TEST(CompareScreenshot, RepeatedRunsAndTilesAreSearchedOnce) {
    const Session s;
    const Frame frame = renderFrame(*s.tables, targetTexture(), 5000);
    Shot tiles{{1000, 400, std::vector<Rgb32>(1000 * 400)}};
    for (int top = 0; top + FrameHeight <= 400; top += FrameHeight)
        for (int left = 0; left + FrameWidth <= 1000; left += FrameWidth)
            draw(tiles, frame, 1, left, top);
    const Comparison c = s.compare(tiles, {0, 0});
    ASSERT_TRUE(c.found()) << candidateLine(c);
    EXPECT_EQ(std::tuple(c.best->left, c.best->top, c.best->zoom), std::tuple(0, 0, 1));
    EXPECT_EQ(frameShape(c.best->counter), frameShape(5000));

    Shot periodic{{800, 300, std::vector<Rgb32>(800 * 300)}};
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 800; ++x)
            periodic.picture.pixels[std::size_t(y) * 800 + x] = rgb32(frame.at(x % 16, 8));
    EXPECT_FALSE(s.compare(periodic, {0, 0}).found());
}

// A frame shown twice is told at the higher, then leftmost, place, and at the smaller zoom
// before either.
TEST(CompareScreenshot, OfTwoPlacesAsGoodTheFirst) {
    const Session s;
    const Frame frame = renderFrame(*s.tables, targetTexture(), 200);
    Shot shot = noiseShot(800, 400);
    draw(shot, frame, 1, 210, 20);
    draw(shot, frame, 1, 30, 150);
    const Comparison c = s.compare(shot, {190, 20});
    ASSERT_TRUE(c.found()) << candidateLine(c);
    EXPECT_EQ(std::tuple(c.best->counter, c.best->left, c.best->top), std::tuple(200, 210, 20));
    draw(shot, frame, 2, 400, 0);
    Shot lower = noiseShot(800, 400);
    draw(lower, frame, 2, 400, 0);
    draw(lower, frame, 1, 30, 300);
    const Comparison smaller = s.compare(lower, {190, 20});
    ASSERT_TRUE(smaller.found());
    EXPECT_EQ(std::tuple(smaller.best->zoom, smaller.best->left, smaller.best->top),
              std::tuple(1, 30, 300));

    // As good, one pixel off each: the higher is told even where the lower looks better at
    // first sight, its pixel off among the few read first (pixel 1 of the spread order,
    // 7919 = 49 x 160 + 79), the lower's elsewhere.
    Shot two = noiseShot(800, 400);
    draw(two, frame, 1, 400, 10);
    draw(two, frame, 1, 30, 200);
    const auto change = [&](int left, int top, int x, int y) {
        const Rgb p = frame.at(x, y);
        const int code = colourCode(static_cast<TColor>(p.r | p.g << 8 | p.b << 16));
        two.square(left + x, top + y, 1, rgb32(CodedColours[code % 5].colour));
    };
    change(400, 10, 79, 49);
    change(30, 200, 60, 9);
    const Comparison first = s.compare(two, {190, 20});
    ASSERT_TRUE(first.found()) << candidateLine(first);
    EXPECT_EQ(std::tuple(first.best->left, first.best->top), std::tuple(400, 10));
    ASSERT_EQ(first.best->differing.size(), 1u);
    EXPECT_EQ(std::pair(first.best->differing[0].x, first.best->differing[0].y), std::pair(79, 49));

    // The fewest differing pixels win over the first sight: the lower, three off elsewhere.
    change(30, 200, 61, 9);
    change(30, 200, 62, 9);
    change(30, 200, 3, 40); // below the higher, which keeps its one
    const Comparison fewer = s.compare(two, {190, 20});
    ASSERT_TRUE(fewer.found()) << candidateLine(fewer);
    EXPECT_EQ(std::tuple(fewer.best->left, fewer.best->top), std::tuple(400, 10));
    EXPECT_EQ(fewer.best->differing.size(), 1u);
}

// The windows' search: the match, or none where the pixels do not support one.
TEST(CompareScreenshot, TheWindowsFindAMatchOrNone) {
    const Session s;
    const Shot shot = shotOf(*s.tables, 137, 400, 200, 2, 9, 11, 0);
    const auto match = findFrame(shot.bitmap(), *s.tables, s.codes, 130, 16);
    ASSERT_TRUE(match);
    EXPECT_EQ(std::tuple(match->counter, match->left, match->top, match->zoom),
              std::tuple(137, 9, 11, 2));
    EXPECT_FALSE(findFrame(shot.bitmap(), *s.tables, s.codes, 0, 8));
}

// Before the tables are made, as in a window whose credits image could not be read, no frame
// is found; once they are, the same search finds it.
TEST(CompareScreenshot, NoFrameBeforeTheTablesAreMade) {
    const Session s;
    const Shot shot = shotOf(*s.tables, 2222, 400, 200, 1, 30, 40, 0);
    const auto none = std::make_unique<FrameTables>();
    EXPECT_FALSE(compareScreenshot(shot.bitmap(), *none, s.codes, {2222, 0}).best);
    const Comparison c = s.compare(shot, {2222, 0});
    ASSERT_TRUE(c.found()) << candidateLine(c);
    EXPECT_EQ(c.best->counter, 2222);
}

// The comparison as a job: its share done grows to the whole, and a cancel ends it.
TEST(CompareScreenshot, AJobTellsItsProgressAndCanBeCancelled) {
    const Session s;
    const Shot shot = shotOf(*s.tables, 137, 640, 300, 2, 37, 41, 0);
    // The index of the frames is made once and then kept: the reports of a search that makes
    // it, then of one that finds it made.
    for (const char* search : {"first", "again"}) {
        SCOPED_TRACE(search);
        std::vector<int> told;
        EXPECT_TRUE(
            s.compare(shot, {1, 0}, {[&](int permille) { told.push_back(permille); }}).found());
        ASSERT_GE(told.size(), 5u);
        EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
        EXPECT_EQ(told.front(), 0);
        EXPECT_EQ(told.back(), 1000);
    }
    std::vector<int> told;
    std::atomic<bool> cancel{false};
    const Comparison c =
        s.compare(shot, {1, 0}, {[&](int permille) { told.push_back(permille); }, &cancel});
    EXPECT_TRUE(c.found());
    ASSERT_GE(told.size(), 5u);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_EQ(told.front(), 0);
    EXPECT_EQ(told.back(), 1000);
    for (const int stop : {0, 3, static_cast<int>(told.size()) - 2}) {
        SCOPED_TRACE(stop);
        int calls = 0;
        cancel = false;
        const CompareJob job{[&](int) {
                                 if (calls++ == stop)
                                     cancel = true;
                             },
                             &cancel};
        EXPECT_THROW(s.compare(shot, {1, 0}, job), CompareCancelled);
        EXPECT_EQ(calls, stop + 1) << "no progress after the cancel";
    }
}

// A screenshot that cannot be read, or not in the memory left, is named with the reason.
TEST(CompareScreenshot, AScreenshotThatCannotBeReadIsNamed) {
    const Session s;
    ScratchDir dir;
    const auto reason = [&](const std::filesystem::path& file) {
        try {
            compareScreenshotFile(file, *s.tables, s.codes, {0, 0});
        } catch (const FileError& error) {
            return std::string(error.what());
        }
        return std::string("read");
    };
    EXPECT_TRUE(reason(dir / "gone.png").ends_with("gone.png\": No such file or directory"));
    const std::filesystem::path file = dir / "shot.bmp";
    writeBytes(file, bitmapBytes(shotOf(*s.tables, 9, 300, 100, 1, 0, 0, 0).picture));
    EXPECT_EQ(reason(file), "read");
    for (long skip : {0L, 3L, 8L, 30L}) {
        std::string told;
        {
            const FailingAllocation failing(skip, FailingAllocation::In::AnyThread);
            told = reason(file);
        }
        if (FailingAllocation::happened()) {
            EXPECT_TRUE(told.ends_with("shot.bmp\": Cannot allocate memory")) << skip << told;
        }
    }
}

// The lines both programs tell a comparison by.
TEST(CompareScreenshot, TheLinesOfAComparison) {
    FrameMatch match{50, 12, 30, 3, {{1, 2, 4, 3}, {5, 6, 2, 1}}, 646, 1234};
    EXPECT_EQ(matchLine(match), "counter 50 at (12, 30), zoom 3: 2 of the 9754 pixels differ (646 "
                                "of texels that code 0 not compared)");
    EXPECT_EQ(sameFrameLine(match), "the same frame at every counter with the offsets v10=9, "
                                    "u10=56, v20=73, u20=215 and counter mod 8 = 2; the next is "
                                    "1234");
    Comparison c{match, CompareDoubt::ManyDiffer};
    EXPECT_EQ(candidateLine(c),
              "best candidate: counter 50 at (12, 30), zoom 3, 1 % of pixels differ");
    c.best->differing.assign(6455, {0, 0, 1, 2});
    c.best->uncompared = 10400 - 9732;
    EXPECT_EQ(candidateLine(c),
              "best candidate: counter 50 at (12, 30), zoom 3, 66 % of pixels differ");
    c.doubt = CompareDoubt::OtherFrame;
    c.rivalCounter = 54;
    EXPECT_TRUE(candidateLine(c).ends_with("; the frame of counter 54 fits about as well"));
    c.doubt = CompareDoubt::OtherPlace;
    EXPECT_TRUE(candidateLine(c).ends_with("; the same frame one square off fits about as well"));
    c.doubt = CompareDoubt::OtherZoom;
    c.rivalZoom = 4;
    EXPECT_TRUE(candidateLine(c).ends_with("; the same frame at zoom 4 fits about as well"));
    EXPECT_EQ(comparisonLines(c, {0, 0}, "shot.png"),
              (std::vector<std::string>{"no frame of any counter is found in \"shot.png\"",
                                        candidateLine(c)}));
    EXPECT_EQ(comparisonLines(Comparison{}, {7, 2}, "s.bmp"),
              std::vector<std::string>{"no frame of the counters 7 to 8 is found in \"s.bmp\""});
    c.doubt = CompareDoubt::None;
    EXPECT_EQ(comparisonLines(c, {0, 0}, "shot.png"),
              (std::vector<std::string>{matchLine(*c.best), sameFrameLine(*c.best)}));
    EXPECT_EQ(candidateLine(Comparison{}), "");
    c.best->differing.clear();
    EXPECT_EQ(candidateLine(c),
              "best candidate: counter 50 at (12, 30), zoom 3, 0 % of pixels differ");
    c.doubt = CompareDoubt::OtherFrame;
    EXPECT_EQ(candidateLine(c), "best candidate: counter 50 at (12, 30), zoom 3, 0 % of pixels "
                                "differ; the frame of counter 54 fits about as well");

    match.differing.clear();
    match.uncompared = 0;
    EXPECT_EQ(matchLine(match), "counter 50 at (12, 30), zoom 3: all 10400 pixels match");
    EXPECT_EQ(noMatchLine(2147483600, 384, "shot.png"),
              "no frame of the counters 2147483600 to -2147483313 is found in \"shot.png\"");
    EXPECT_EQ(noMatchLine(CompareRange{0, std::int64_t{1} << 32}, "shot.png"),
              "no frame of the counters 0 to -1 is found in \"shot.png\"");
}

// The difference picture is the frame as the target draws it, code 0 in magenta as everywhere,
// the pixels that differ in a colour of their own.
TEST(CompareScreenshot, TheDifferencePicture) {
    const Session s;
    Palette texture = targetTexture();
    texture[0][0] = 0x123456; // codes 0
    const FrameMatch match{137, 0, 0, 1, {{3, 4, 2, 1}, {159, 64, 5, 4}}, 0};
    const Frame drawn = differenceFrame(*s.tables, texture, match);
    Frame expected = renderFrame(*s.tables, targetColours(texture, CodeZeroColour), 137);
    const Rgb green{0x00, 0xFF, 0x00};
    for (const auto& d : match.differing)
        expected.rows[d.y][d.x] = green;
    EXPECT_EQ(drawn, expected);
    int magenta = 0;
    for (const auto& row : drawn.rows)
        magenta += static_cast<int>(std::count(row.begin(), row.end(), Rgb{0xFF, 0x00, 0xFF}));
    EXPECT_GT(magenta, 0) << "texel 0 shows somewhere in frame 137";
    // One meaning a colour: the difference's is no target colour and not code 0's.
    for (const CodedColour& c : CodedColours)
        EXPECT_NE(c.colour, DifferenceColour);
    EXPECT_NE(CodeZeroColour, DifferenceColour);
}

// A search over a range longer than the counters' wrap finds every frame, and a search of all
// counters the frame of the wrap's far side.
TEST(CompareScreenshot, ARangeRoundTheWrap) {
    const Session s;
    const Shot shot = shotOf(*s.tables, -2147483640, 400, 200, 1, 3, 4, 0);
    const Comparison c = s.compare(shot, {2147483000, std::int64_t{1} << 32});
    ASSERT_TRUE(c.found()) << candidateLine(c);
    EXPECT_EQ(frameShape(c.best->counter), frameShape(-2147483640));
}

// What the player shows of a comparison in turn: the screenshot as read at the squares'
// centres, the frame expected, the difference; and what the pixel inspector adds.
TEST(CompareScreenshot, TheViewsOfAComparisonAndItsPixels) {
    const Session s;
    EXPECT_EQ(nextComparisonView(ComparisonView::Screenshot), ComparisonView::Expected);
    EXPECT_EQ(nextComparisonView(ComparisonView::Expected), ComparisonView::Difference);
    EXPECT_EQ(nextComparisonView(ComparisonView::Difference), ComparisonView::Screenshot);
    EXPECT_STREQ(comparisonViewName(ComparisonView::Screenshot), "screenshot");
    EXPECT_STREQ(comparisonViewName(ComparisonView::Expected), "expected");
    EXPECT_STREQ(comparisonViewName(ComparisonView::Difference), "difference");

    Palette texture = targetTexture();
    Shot shot = shotOf(*s.tables, 137, 640, 300, 3, 37, 41, 0);
    const Frame drawn = renderFrame(*s.tables, texture, 137);
    const Rgb changedTo =
        drawn.at(80, 32) == Rgb{0xFF, 0xFF, 0xFF} ? Rgb{0, 0, 0} : Rgb{0xFF, 0xFF, 0xFF};
    shot.square(37 + 3 * 80, 41 + 3 * 32, 3, rgb32(changedTo));
    shot.square(37 + 3 * 80, 41 + 3 * 33, 1, rgb32(changedTo)); // a corner: not read
    const Comparison c = s.compare(shot, {137, 1});
    ASSERT_TRUE(c.found());
    Frame seen = drawn;
    seen.rows[32][80] = changedTo;
    EXPECT_EQ(comparisonViewFrame(*s.tables, texture, *c.best, ComparisonView::Screenshot), seen);
    EXPECT_EQ(comparisonViewFrame(*s.tables, texture, *c.best, ComparisonView::Expected),
              renderFrame(*s.tables, targetColours(texture, CodeZeroColour), 137));
    EXPECT_EQ(comparisonViewFrame(*s.tables, texture, *c.best, ComparisonView::Difference),
              differenceFrame(*s.tables, texture, *c.best));

    const auto codeOf = [](Rgb p) {
        return std::to_string(colourCode(static_cast<TColor>(p.r | p.g << 8 | p.b << 16)));
    };
    const auto hex = [](Rgb p) {
        return colourText(static_cast<TColor>(p.r | p.g << 8 | p.b << 16));
    };
    EXPECT_EQ(comparedPixelLine(*s.tables, texture, *c.best, 80, 32),
              "screenshot " + hex(changedTo) + ", code " + codeOf(changedTo) + "; expected code " +
                  codeOf(drawn.at(80, 32)) + ", differs");
    EXPECT_EQ(comparedPixelLine(*s.tables, texture, *c.best, 80, 33),
              "screenshot " + hex(drawn.at(80, 33)) + ", code " + codeOf(drawn.at(80, 33)) +
                  "; expected code " + codeOf(drawn.at(80, 33)));
    FrameMatch unread = *c.best;
    unread.seen.reset();
    EXPECT_EQ(comparisonViewFrame(*s.tables, texture, unread, ComparisonView::Screenshot), Frame{});
    EXPECT_EQ(comparedPixelLine(*s.tables, texture, unread, 0, 0),
              "screenshot not read; expected code " + codeOf(drawn.at(0, 0)));
    // A texel that codes 0 is drawn as the target may: not compared.
    const int t = pixelSource(*s.tables, 137, 5, 5).texel;
    texel(texture, t) = 0x123456;
    EXPECT_TRUE(comparedPixelLine(*s.tables, texture, *c.best, 5, 5)
                    .ends_with("; expected code 0, not compared"));
}

// The index of the frames kept from one search serves the next only with the same texture
// codes: after the artist changes the texture, the frames drawn with the new one are found.
TEST(CompareScreenshot, TheKeptIndexFollowsTheTexture) {
    Palette other{};
    std::mt19937 random(5);
    for (int t = 0; t < 64; ++t)
        texel(other, t) = CodedColours[random() % 5].colour;
    for (const Palette& texture : {targetTexture(), other, targetTexture()}) {
        const Session s(texture);
        Shot shot = noiseShot(400, 200);
        draw(shot, renderFrame(*s.tables, texture, 4321), 1, 17, 23);
        const Comparison c = s.compare(shot, {4321, 0});
        ASSERT_TRUE(c.found()) << candidateLine(c);
        EXPECT_EQ(std::tuple(c.best->counter, c.best->left, c.best->top), std::tuple(4321, 17, 23));
    }
}
