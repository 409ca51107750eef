#include "compare.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <tuple>
#include <utility>

namespace {

// A run of this many frame pixels along a row, their codes packed 3 bits each, is what a frame
// is looked for by: long enough to be rare where the frame is not, even in noise of the target
// colours.
constexpr int RunLength = 16;
// The runs of each frame that are kept: from the columns 0, 24, ..., 144 of the rows 0, 8, ...,
// 64, which keeps the index of all frames small.
constexpr int AnchorRowStep = 8;
constexpr int AnchorColumnStep = 24;
constexpr int AnchorRows = (FrameHeight - 1) / AnchorRowStep + 1;
constexpr int AnchorColumns = (FrameWidth - RunLength) / AnchorColumnStep + 1;
constexpr int Anchors = AnchorRows * AnchorColumns;
static_assert(Anchors <= 64, "an anchor takes 6 bits of an index entry");

constexpr int RowSwings = 64;    // a in -31..32
constexpr int ColumnSwings = 62; // b in -30..31
constexpr int ShapeCount = RowSwings * ColumnSwings * 8;
static_assert(ShapeCount <= 1 << 15, "a shape takes 15 bits of an index entry");

constexpr int FramePixels = FrameWidth * FrameHeight;

int shapeIndex(const FrameShape& s) {
    return ((71 - s.offsets.v10) * ColumnSwings + (62 - s.offsets.u10)) * 8 + s.scroll;
}

FrameShape shapeAt(int index) {
    const int a = index / 8 / ColumnSwings - 31;
    const int b = index / 8 % ColumnSwings - 30;
    return {{40 - a, 32 - b, 104 - a, 191 - b}, index % 8};
}

// The texture's codes by texel index.
using TexelCodes = std::array<std::uint8_t, TextureSize * TextureSize>;
TexelCodes texelCodes(const ColourCodes& codes) {
    TexelCodes byTexel{};
    for (int t = 0; t < TextureSize * TextureSize; ++t)
        byTexel[t] = texel(codes, t);
    return byTexel;
}

// The code of each pixel of a frame: (map1 + map2 - 8 * scroll) mod 64 through the texture's
// codes, which holds for the mirrored columns too.
struct ShapeCodes {
    const FrameTables& tables;
    TexelCodes byTexel;
    int at(const FrameShape& s, int x, int y) const {
        const int m = tables.forward[s.offsets.v10 + y].data()[s.offsets.u10 + x] +
                      tables.forward[s.offsets.v20 - y].data()[s.offsets.u20 - x];
        return byTexel.data()[(m + 64 - 8 * s.scroll) & 63];
    }
};

// The screenshot as codes of target colours.
struct CodedShot {
    int width = 0, height = 0;
    std::vector<std::uint8_t> codes;
    int at(int x, int y) const { return codes[static_cast<std::size_t>(y) * width + x]; }
};

// A job's share done, and its end when it is cancelled.
struct Ticker {
    const CompareJob& job;
    void operator()(int permille) const {
        if (job.cancel && job.cancel->load(std::memory_order_relaxed))
            throw CompareCancelled{};
        if (job.progress)
            job.progress(permille);
    }
};

CodedShot coded(const Bitmap& shot, const Ticker& tick) {
    CodedShot c{shot.keptWidth(), shot.keptHeight(), {}};
    c.codes.resize(static_cast<std::size_t>(c.width) * c.height);
    // Screenshots hold long runs of one colour: the last colour's code is kept.
    Rgb32 last = 0;
    std::uint8_t lastCode = nearestCode(tcolorFromRgb32(last));
    for (int y = 0; y < c.height; ++y) {
        if (y % 256 == 0)
            tick(300 + 100 * y / c.height);
        for (int x = 0; x < c.width; ++x) {
            const Rgb32 pixel = shot.at(x, y);
            if (pixel != last) {
                last = pixel;
                lastCode = nearestCode(tcolorFromRgb32(pixel));
            }
            c.codes[static_cast<std::size_t>(y) * c.width + x] = lastCode;
        }
    }
    return c;
}

// The shapes of the range, each once, in the order the range first shows them, with the
// counter that first shows each.
struct RangeShapes {
    std::vector<FrameShape> shapes;
    std::vector<std::int32_t> firstCounter;
};

RangeShapes rangeShapes(const CompareRange& range, const Ticker& tick) {
    RangeShapes r;
    if (range.frames == 0) {
        r.shapes.reserve(ShapeCount);
        for (int i = 0; i < ShapeCount; ++i)
            r.shapes.push_back(shapeAt(i));
        return r;
    }
    std::vector<bool> seen(ShapeCount);
    std::int32_t counter = range.first;
    for (std::int64_t f = 0; f < range.frames && static_cast<int>(r.shapes.size()) < ShapeCount;
         ++f, counter = nextFrameCounter(counter)) {
        if (f % 65536 == 0)
            tick(static_cast<int>(100 * f / range.frames));
        const FrameShape s = frameShape(counter);
        if (seen[shapeIndex(s)])
            continue;
        seen[shapeIndex(s)] = true;
        r.shapes.push_back(s);
        r.firstCounter.push_back(counter);
    }
    return r;
}

constexpr int BucketBits = 20;
constexpr int CheckBits = 11;    // of a run's hash, told apart within its bucket
constexpr int HitsPerBucket = 8; // a run found more often in one zoom's scan tells no place

struct RunHash {
    std::uint32_t bucket, check;
};
RunHash runHash(std::uint64_t key) {
    const std::uint64_t h = key * 0x9E3779B97F4A7C15u;
    return {static_cast<std::uint32_t>(h >> (64 - BucketBits)),
            static_cast<std::uint32_t>(h >> (64 - BucketBits - CheckBits)) &
                ((1u << CheckBits) - 1)};
}

// Every kept run of every shape by its hash: an entry holds the check bits, the shape's place in
// the range and the anchor.
struct RunIndex {
    std::vector<std::uint32_t> starts; // of each bucket's entries, and the end
    std::vector<std::uint32_t> entries;
};

constexpr std::uint32_t entryOf(std::uint32_t check, int slot, int anchor) {
    return check << 21 | static_cast<std::uint32_t>(slot) << 6 | static_cast<std::uint32_t>(anchor);
}

// Where runs start in a frame.
constexpr int anchorX(int anchor) {
    return anchor % AnchorColumns * AnchorColumnStep;
}
constexpr int anchorY(int anchor) {
    return anchor / AnchorColumns * AnchorRowStep;
}

// The map bytes' sums of the anchor rows of a shape, every column: the same for the eight
// scrolls of its offsets, so made once for them.
using AnchorSums = std::array<std::array<std::uint8_t, FrameWidth>, AnchorRows>;
void sumAnchorRows(AnchorSums& sums, const FrameTables& tables, const FrameOffsets& o) {
    for (int row = 0; row < AnchorRows; ++row) {
        const int y = row * AnchorRowStep;
        const std::uint8_t* first = tables.forward[o.v10 + y].data() + o.u10;
        // Column u20 - x of the second lookup, read forwards in the reversed row.
        const std::uint8_t* second = tables.reversed[o.v20 - y].data() + (MapCols - 1 - o.u20);
        std::uint8_t* sum = sums[row].data();
        for (int x = 0; x < FrameWidth; ++x)
            sum[x] = static_cast<std::uint8_t>(first[x] + second[x]);
    }
}

// A run's codes packed 3 bits each, or 0 where it could not be told from its surroundings: a
// code 0, which no screenshot colour is, or fewer than three codes in it.
std::uint64_t runKey(const std::uint8_t* sums, const std::uint8_t* byTexel, int bias) {
    std::uint64_t key = 0;
    unsigned seen = 0;
    for (int i = 0; i < RunLength; ++i) {
        const unsigned code = byTexel[(sums[i] + bias) & 63];
        if (code == 0)
            return 0;
        key = key << 3 | code;
        seen |= 1u << code;
    }
    return std::popcount(seen) < 3 ? 0 : key;
}

// Each anchor's hash, or 0 where its run tells nothing, shape by shape.
std::vector<std::uint32_t> anchorHashes(const std::vector<FrameShape>& shapes,
                                        const FrameTables& tables, const TexelCodes& byTexel,
                                        const Ticker& tick) {
    std::vector<std::uint32_t> hashes(shapes.size() * Anchors);
    AnchorSums sums{};
    const FrameShape* summed = nullptr;
    for (std::size_t s = 0; s < shapes.size(); ++s) {
        if (s % 1024 == 0)
            tick(100 + static_cast<int>(150 * s / shapes.size()));
        const FrameShape& shape = shapes[s];
        if (summed == nullptr || shape.offsets.v10 != summed->offsets.v10 ||
            shape.offsets.u10 != summed->offsets.u10) {
            sumAnchorRows(sums, tables, shape.offsets);
            summed = &shape;
        }
        const int bias = 64 - 8 * shape.scroll;
        for (int a = 0; a < Anchors; ++a) {
            const std::uint64_t key =
                runKey(sums[a / AnchorColumns].data() + anchorX(a), byTexel.data(), bias);
            if (key == 0)
                continue;
            const RunHash h = runHash(key);
            hashes[s * Anchors + a] = 1u << 31 | h.bucket << CheckBits | h.check;
        }
    }
    return hashes;
}

constexpr int MostSharing = 32; // a run that more shapes hold tells none of them apart

// Leaves out the runs that many shapes hold, as a texture of few codes makes: each would point
// to as many places wherever it shows.
void dropSharedRuns(RunIndex& index) {
    std::uint32_t* entries = index.entries.data();
    std::uint32_t kept = 0;
    for (std::size_t b = 0; b + 1 < index.starts.size(); ++b) {
        std::uint32_t* from = entries + index.starts[b];
        std::uint32_t* const to = entries + index.starts[b + 1];
        std::sort(from, to); // by check bits first
        index.starts[b] = kept;
        while (from != to) {
            std::uint32_t* end = from;
            while (end != to && *end >> 21 == *from >> 21)
                ++end;
            if (end - from <= MostSharing)
                for (; from != end; ++from)
                    entries[kept++] = *from;
            from = end;
        }
    }
    index.starts.back() = kept;
    index.entries.resize(kept);
}

RunIndex runIndex(const std::vector<FrameShape>& shapes, const FrameTables& tables,
                  const TexelCodes& byTexel, const Ticker& tick) {
    const std::vector<std::uint32_t> hashes = anchorHashes(shapes, tables, byTexel, tick);
    RunIndex index;
    index.starts.assign((std::size_t{1} << BucketBits) + 1, 0);
    std::uint32_t* starts = index.starts.data();
    const std::uint32_t* hash = hashes.data();
    const std::size_t count = hashes.size();
    for (std::size_t i = 0; i < count; ++i)
        if (hash[i] != 0)
            ++starts[(hash[i] & ~(1u << 31)) >> CheckBits];
    std::uint32_t total = 0;
    for (std::size_t b = 0; b < index.starts.size(); ++b)
        total += std::exchange(starts[b], total);
    index.entries.resize(total);
    std::uint32_t* entries = index.entries.data();
    std::vector<std::uint32_t> filled(index.starts.begin(), index.starts.end() - 1);
    std::uint32_t* next = filled.data();
    for (std::size_t i = 0; i < count; ++i) {
        if (hash[i] == 0)
            continue;
        const std::uint32_t bucket = (hash[i] & ~(1u << 31)) >> CheckBits;
        entries[next[bucket]++] =
            entryOf(hash[i] & ((1u << CheckBits) - 1), static_cast<int>(i / Anchors),
                    static_cast<int>(i % Anchors));
    }
    dropSharedRuns(index);
    return index;
}

// What a search needs of its range and tables: the shapes and the index of their runs.
struct SearchIndex {
    std::array<std::array<std::uint8_t, MapCols>, MapRows> forward; // the tables it was made of
    TexelCodes byTexel;
    CompareRange range;
    RangeShapes shapes;
    RunIndex runs;
};

// The index of the last search, kept for the next of the same range and tables (a window
// compares again and again): made once. Another is made where they differ.
std::mutex lastIndexGuard;
std::shared_ptr<const SearchIndex> lastIndex; // guarded by lastIndexGuard

std::shared_ptr<const SearchIndex> searchIndex(const FrameTables& tables, const TexelCodes& byTexel,
                                               const CompareRange& range, const Ticker& tick) {
    const std::lock_guard<std::mutex> lock(lastIndexGuard);
    std::shared_ptr<const SearchIndex>& last = lastIndex;
    if (last && last->range.first == range.first && last->range.frames == range.frames &&
        last->byTexel == byTexel && last->forward == tables.forward)
        return last;
    auto made = std::make_shared<SearchIndex>();
    made->forward = tables.forward;
    made->byTexel = byTexel;
    made->range = range;
    made->shapes = rangeShapes(range, tick);
    made->runs = runIndex(made->shapes.shapes, tables, byTexel, tick);
    last = std::move(made);
    return last;
}

// Where a frame may lie: at `zoom`, shape `slot`, its top-left square holding the screenshot
// pixel (left, top), which lies up to zoom - 1 pixels right of and below the square's corner.
struct Place {
    int zoom, slot, top, left;
    bool operator==(const Place&) const = default;
    bool operator<(const Place& other) const {
        if (zoom != other.zoom)
            return zoom < other.zoom;
        if (slot != other.slot)
            return slot < other.slot;
        return top != other.top ? top < other.top : left < other.left;
    }
};

// Whether some frame at `zoom` whose top-left square holds (left, top) fits the screenshot.
bool fits(const CodedShot& shot, int zoom, int left, int top) {
    return left >= 0 && top >= 0 &&
           std::max(0, left - zoom + 1) + FrameWidth * zoom <= shot.width &&
           std::max(0, top - zoom + 1) + FrameHeight * zoom <= shot.height;
}

constexpr std::size_t MostHits = std::size_t{1} << 20; // a bound on the memory of the places

// The places that runs of a frame showing exactly point to, at `zoom`: each square read once, at
// the pixels whose row and column are multiples of the zoom.
void addHits(std::vector<Place>& hits, const CodedShot& shot, const RunIndex& index, int zoom,
             const Ticker& tick, int fromPermille, int toPermille) {
    constexpr std::uint64_t KeyMask = (std::uint64_t{1} << (3 * RunLength)) - 1;
    std::vector<std::uint8_t> bucketHits(std::size_t{1} << BucketBits);
    for (int top = 0; top < shot.height; top += zoom) {
        if (top / zoom % 64 == 0)
            tick(fromPermille + (toPermille - fromPermille) * top / shot.height);
        const std::uint8_t* row = shot.codes.data() + static_cast<std::size_t>(top) * shot.width;
        std::uint64_t key = 0;
        std::array<int, 6> inRun{}; // how many squares of the run have each code
        int distinct = 0;           // of the codes 1..5
        for (int j = 0; zoom * j < shot.width; ++j) {
            const int code = row[zoom * j];
            key = (key << 3 | static_cast<unsigned>(code)) & KeyMask;
            distinct += inRun[code]++ == 0;
            if (j >= RunLength)
                distinct -= --inRun[row[zoom * (j - RunLength)]] == 0;
            if (j < RunLength - 1 || distinct < 3) // fewer codes tell no place from another
                continue;
            const RunHash h = runHash(key);
            const std::uint32_t from = index.starts[h.bucket], to = index.starts[h.bucket + 1];
            if (from == to || bucketHits[h.bucket] >= HitsPerBucket)
                continue;
            bool hit = false;
            for (std::uint32_t e = from; e < to; ++e) {
                const std::uint32_t entry = index.entries[e];
                if (entry >> 21 != h.check)
                    continue;
                const int anchor = static_cast<int>(entry & 63);
                const Place p{zoom, static_cast<int>(entry >> 6 & 0x7FFF),
                              top - zoom * anchorY(anchor),
                              zoom * (j - RunLength + 1) - zoom * anchorX(anchor)};
                if (!fits(shot, zoom, p.left, p.top) || hits.size() >= MostHits)
                    continue;
                hits.push_back(p);
                hit = true;
            }
            bucketHits[h.bucket] = static_cast<std::uint8_t>(bucketHits[h.bucket] + hit);
        }
    }
}

// The places that runs point to, each once, in place order.
std::vector<Place> candidates(const CodedShot& shot, const RunIndex& index, const Ticker& tick) {
    std::vector<Place> places;
    for (int zoom = 1; zoom <= MaxCompareZoom; ++zoom) {
        if (FrameWidth * zoom > shot.width || FrameHeight * zoom > shot.height)
            break;
        addHits(places, shot, index, zoom, tick, 400 + 50 * (zoom - 1), 400 + 50 * zoom);
    }
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    return places;
}

// The frame's pixels in an order that spreads them over the frame, so that a count that gives
// up early has seen all of it: 7919 is prime to 160 x 65.
constexpr int spreadPixel(int i) {
    return static_cast<int>(i * 7919L % FramePixels);
}

// A frame at an exact place: its top-left square's corner.
struct Reading {
    int slot, zoom, left, top;
};

// How many compared pixels of the frame differ, read at their squares' centres (or at
// `offset` within them); gives up once more than `most` do.
int differingCount(const ShapeCodes& frame, const FrameShape& shape, const CodedShot& shot,
                   const Reading& r, int most, int pixels = FramePixels, int offset = -1) {
    const int within = offset < 0 ? r.zoom / 2 : offset;
    int differing = 0;
    for (int i = 0; i < pixels; ++i) {
        const int p = spreadPixel(i);
        const int x = p % FrameWidth, y = p / FrameWidth;
        const int code = frame.at(shape, x, y);
        if (code != 0 &&
            shot.at(r.left + r.zoom * x + within, r.top + r.zoom * y + within) != code &&
            ++differing > most)
            return differing;
    }
    return differing;
}

bool within(const CodedShot& shot, int zoom, int left, int top) {
    return zoom >= 1 && zoom <= MaxCompareZoom && left >= 0 && top >= 0 &&
           left + FrameWidth * zoom <= shot.width && top + FrameHeight * zoom <= shot.height;
}

// Where the squares of the frame begin: of the corners up to zoom - 1 pixels above and left of
// the read pixel, the one whose squares hold the fewest pixels of another code along the rows
// (for the column) and down the columns (for the row) the read pixels lie in; the highest and
// then leftmost of those as good.
Reading aligned(const ShapeCodes& frame, const FrameShape& shape, const CodedShot& shot,
                const Place& p) {
    const int z = p.zoom;
    const auto wrongAcross = [&](int left) {
        long wrong = 0;
        for (int y = 0; y < FrameHeight; ++y)
            for (int x = 0; x < FrameWidth * z; ++x) {
                const int code = frame.at(shape, x / z, y);
                wrong += code != 0 && shot.at(left + x, p.top + z * y) != code;
            }
        return wrong;
    };
    const auto wrongDown = [&](int top) {
        long wrong = 0;
        for (int y = 0; y < FrameHeight * z; ++y)
            for (int x = 0; x < FrameWidth; ++x) {
                const int code = frame.at(shape, x, y / z);
                wrong += code != 0 && shot.at(p.left + z * x, top + y) != code;
            }
        return wrong;
    };
    const auto best = [z](int from, int limit, const auto& wrongAt) {
        int chosen = -1;
        long fewest = 0;
        for (int at = std::max(0, from - z + 1); at <= from; ++at) {
            if (at + limit > 0)
                continue;
            const long wrong = wrongAt(at);
            if (chosen < 0 || wrong < fewest) {
                chosen = at;
                fewest = wrong;
            }
        }
        return chosen;
    };
    const int left = z == 1 ? p.left : best(p.left, FrameWidth * z - shot.width, wrongAcross);
    const int top = z == 1 ? p.top : best(p.top, FrameHeight * z - shot.height, wrongDown);
    return {p.slot, z, left, top};
}

// The frame pixels whose square in the screenshot, read at its centre, shows another code, row
// by row. A texel that codes 0 is drawn as the target draws it, which is not known here: it is
// not compared.
std::vector<DifferingPixel> differences(const ShapeCodes& frame, const FrameShape& shape,
                                        const CodedShot& shot, const Reading& r) {
    std::vector<DifferingPixel> differing;
    const int centre = r.zoom / 2;
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x) {
            const int code = frame.at(shape, x, y);
            const int found = shot.at(r.left + r.zoom * x + centre, r.top + r.zoom * y + centre);
            if (code != 0 && found != code)
                differing.push_back({x, y, code, found});
        }
    return differing;
}

int uncompared(const ShapeCodes& frame, const FrameShape& shape) {
    int zero = 0;
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x)
            zero += frame.at(shape, x, y) == 0;
    return zero;
}

constexpr int SampledPixels = 64; // read first, to set aside a place that is plainly wrong

// The best reading of the candidates, which come in place order: of those that differ in the
// fewest pixels read where the runs were, the first; its squares then aligned and read at their
// centres. The candidates are read in the order of their first sampled pixels, the fewest
// differing first, so that a good one soon bounds the rest; one more than half of whose
// sampled pixels differ is not read whole, unless it is the best sampled.
std::optional<Reading> bestReading(const std::vector<Place>& places, const ShapeCodes& frame,
                                   const std::vector<FrameShape>& shapes, const CodedShot& shot,
                                   const Ticker& tick, int& fewest) {
    std::vector<std::pair<int, Place>> sampled;
    sampled.reserve(places.size());
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (i % 1024 == 0)
            tick(800 + static_cast<int>(50 * i / places.size()));
        const Place& p = places[i];
        sampled.emplace_back(differingCount(frame, shapes[p.slot], shot,
                                            {p.slot, p.zoom, p.left, p.top}, SampledPixels,
                                            SampledPixels, 0),
                             p);
    }
    // Places are each once: the order is the same on every standard library.
    std::sort(sampled.begin(), sampled.end(), [](const auto& a, const auto& b) {
        return a.first < b.first || (a.first == b.first && a.second < b.second);
    });
    std::optional<Place> best;
    for (std::size_t i = 0; i < sampled.size(); ++i) {
        if (i % 256 == 0)
            tick(850 + static_cast<int>(50 * i / sampled.size()));
        const auto& [differingSampled, p] = sampled[i];
        if (i > 0 && 2 * differingSampled > SampledPixels)
            break;
        const int most = best ? fewest : FramePixels;
        const int count = differingCount(frame, shapes[p.slot], shot,
                                         {p.slot, p.zoom, p.left, p.top}, most, FramePixels, 0);
        if (best && (count > fewest || (count == fewest && !(p < *best))))
            continue;
        best = p;
        fewest = count;
    }
    if (!best)
        return std::nullopt;
    const Reading r = aligned(frame, shapes[best->slot], shot, *best);
    fewest = differingCount(frame, shapes[r.slot], shot, r, FramePixels);
    return r;
}

// The nearest counter to `from` that shows `shape`, the later of two as near. Every shape shows
// within a few hundred thousand counters of any counter, and the search goes round all 2^32.
std::int32_t nearestCounter(std::int32_t from, const FrameShape& shape) {
    for (std::int64_t d = 0;; ++d) {
        if (frameShape(advancedCounter(from, d)) == shape)
            return advancedCounter(from, d);
        if (frameShape(advancedCounter(from, -d)) == shape)
            return advancedCounter(from, -d);
    }
}

// The next counter after `after` that shows its shape: after itself at the latest, round 2^32.
std::int32_t nextCounter(std::int32_t after, const FrameShape& shape) {
    std::int32_t counter = nextFrameCounter(after);
    while (!(frameShape(counter) == shape))
        counter = nextFrameCounter(counter);
    return counter;
}

std::int32_t counterOf(const CompareRange& range, const RangeShapes& r, int slot) {
    return range.frames == 0 ? nearestCounter(range.first, r.shapes[slot]) : r.firstCounter[slot];
}

// The screenshot's codes at the squares of a reading, read at their centres.
using CodeGrid = std::array<std::array<std::uint8_t, FrameWidth>, FrameHeight>;
CodeGrid readCodes(const CodedShot& shot, const Reading& r) {
    CodeGrid seen{};
    const int centre = r.zoom / 2;
    for (int y = 0; y < FrameHeight; ++y) {
        const std::uint8_t* row =
            shot.codes.data() + static_cast<std::size_t>(r.top + r.zoom * y + centre) * shot.width +
            r.left + centre;
        for (int x = 0; x < FrameWidth; ++x)
            seen[y][x] = row[r.zoom * x];
    }
    return seen;
}

// How many compared pixels of the frame of `shape` differ from `seen`, row by row, a row's map
// bytes read forwards; gives up after the row where more than `most` do.
int differingFrom(const ShapeCodes& frame, const FrameShape& shape, const CodeGrid& seen,
                  int most) {
    const FrameOffsets& o = shape.offsets;
    const int bias = 64 - 8 * shape.scroll;
    const std::uint8_t* byTexel = frame.byTexel.data();
    int differing = 0;
    for (int y = 0; y < FrameHeight && differing <= most; ++y) {
        const std::uint8_t* first = frame.tables.forward[o.v10 + y].data() + o.u10;
        const std::uint8_t* second =
            frame.tables.reversed[o.v20 - y].data() + (MapCols - 1 - o.u20);
        const std::uint8_t* read = seen[y].data();
        for (int x = 0; x < FrameWidth; ++x) {
            const int code = byTexel[(first[x] + second[x] + bias) & 63];
            differing += code != 0 && code != read[x];
        }
    }
    return differing;
}

// Whether the pixels support the reading: every other reading differs in more than twice as
// many of them.
void judge(Comparison& c, const ShapeCodes& frame, const RangeShapes& r, const CodedShot& shot,
           const Reading& best, int fewest, const CompareRange& range, const Ticker& tick) {
    const int compared = FramePixels - c.best->uncompared;
    if (4 * fewest > compared) {
        c.doubt = CompareDoubt::ManyDiffer;
        return;
    }
    const int most = 2 * fewest;
    const FrameShape& shape = r.shapes[best.slot];
    for (const auto& [dx, dy] :
         {std::pair{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}) {
        const Reading off{best.slot, best.zoom, best.left + dx * best.zoom,
                          best.top + dy * best.zoom};
        if (within(shot, off.zoom, off.left, off.top) &&
            differingFrom(frame, shape, readCodes(shot, off), most) <= most) {
            c.doubt = CompareDoubt::OtherPlace;
            return;
        }
    }
    for (const int zoom : {best.zoom - 1, best.zoom + 1}) {
        const Reading other{best.slot, zoom, best.left, best.top};
        if (within(shot, zoom, best.left, best.top) &&
            differingFrom(frame, shape, readCodes(shot, other), most) <= most) {
            c.doubt = CompareDoubt::OtherZoom;
            c.rivalZoom = zoom;
            return;
        }
    }
    const CodeGrid seen = readCodes(shot, best);
    for (int slot = 0; slot < static_cast<int>(r.shapes.size()); ++slot) {
        if (slot % 1024 == 0)
            tick(900 + static_cast<int>(100 * slot / r.shapes.size()));
        if (slot != best.slot && differingFrom(frame, r.shapes[slot], seen, most) <= most) {
            c.doubt = CompareDoubt::OtherFrame;
            c.rivalCounter = counterOf(range, r, slot);
            return;
        }
    }
}

std::shared_ptr<const Frame> seenPixels(const Bitmap& shot, const Reading& r) {
    auto seen = std::make_shared<Frame>();
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x) {
            const Rgb32 c =
                shot.at(r.left + r.zoom * x + r.zoom / 2, r.top + r.zoom * y + r.zoom / 2);
            seen->rows[y][x] = {static_cast<std::uint8_t>(c >> 16),
                                static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c)};
        }
    return seen;
}

// Rounded, and never 0 % for a part that is not 0. `whole`, the compared pixels, is never 0: a
// frame is found by runs of compared pixels.
std::string percentOf(int part, int whole) {
    const int rounded = static_cast<int>((200L * part + whole) / (2L * whole));
    return std::to_string(part > 0 && rounded == 0 ? 1 : rounded);
}

} // namespace

FrameShape frameShape(std::int32_t counter) {
    return {frameOffsets(counter), scrollRow(counter)};
}

Comparison compareScreenshot(const Bitmap& shot, const FrameTables& tables,
                             const ColourCodes& codes, const CompareRange& range,
                             const CompareJob& job) {
    const Ticker tick{job};
    tick(0);
    const ShapeCodes frame{tables, texelCodes(codes)};
    Comparison c;
    if (shot.keptWidth() < FrameWidth || shot.keptHeight() < FrameHeight) {
        tick(1000); // no frame fits
        return c;
    }
    const std::shared_ptr<const SearchIndex> searched =
        searchIndex(tables, frame.byTexel, range, tick);
    const RangeShapes& r = searched->shapes;
    {
        const CodedShot screen = coded(shot, tick);
        const std::vector<Place> places = candidates(screen, searched->runs, tick);
        int fewest = 0;
        const std::optional<Reading> best =
            bestReading(places, frame, r.shapes, screen, tick, fewest);
        if (!best) {
            tick(1000);
            return c;
        }
        const FrameShape& shape = r.shapes[best->slot];
        c.best = FrameMatch{counterOf(range, r, best->slot),
                            best->left,
                            best->top,
                            best->zoom,
                            differences(frame, shape, screen, *best),
                            uncompared(frame, shape),
                            0,
                            nullptr};
        c.best->next = nextCounter(c.best->counter, shape);
        c.best->seen = seenPixels(shot, *best);
        judge(c, frame, r, screen, *best, fewest, range, tick);
    }
    tick(1000);
    return c;
}

Comparison compareScreenshotFile(const std::filesystem::path& file, const FrameTables& tables,
                                 const ColourCodes& codes, const CompareRange& range,
                                 const CompareJob& job) {
    try {
        return compareScreenshot(readBitmap(file, WholeImage), tables, codes, range, job);
    } catch (const std::bad_alloc&) { // a screenshot larger than the memory left
        throw FileError::fromErrno(file, ENOMEM);
    }
}

std::optional<FrameMatch> findFrame(const Bitmap& shot, const FrameTables& tables,
                                    const ColourCodes& codes, std::int32_t first, int frames) {
    Comparison c = compareScreenshot(shot, tables, codes, {first, frames});
    if (!c.found())
        return std::nullopt;
    return std::move(c.best);
}

Frame differenceFrame(const FrameTables& tables, const Palette& texture, const FrameMatch& match) {
    Frame frame = renderFrame(tables, targetColours(texture, CodeZeroColour), match.counter);
    const Rgb marked{redOf(DifferenceColour), greenOf(DifferenceColour), blueOf(DifferenceColour)};
    for (const DifferingPixel& d : match.differing)
        frame.rows[d.y][d.x] = marked;
    return frame;
}

ComparisonView nextComparisonView(ComparisonView view) {
    return static_cast<ComparisonView>((static_cast<int>(view) + 1) % 3);
}

const char* comparisonViewName(ComparisonView view) {
    constexpr std::array<const char*, 3> names{"screenshot", "expected", "difference"};
    return names[static_cast<std::size_t>(view)];
}

Frame comparisonViewFrame(const FrameTables& tables, const Palette& texture,
                          const FrameMatch& match, ComparisonView view) {
    if (view == ComparisonView::Screenshot)
        return match.seen ? *match.seen : Frame{};
    if (view == ComparisonView::Expected)
        return renderFrame(tables, targetColours(texture, CodeZeroColour), match.counter);
    return differenceFrame(tables, texture, match);
}

std::string comparedPixelLine(const FrameTables& tables, const Palette& texture,
                              const FrameMatch& match, int x, int y) {
    const int expected = colourCode(texel(texture, pixelSource(tables, match.counter, x, y).texel));
    std::string line = "screenshot ";
    int found = 0;
    if (match.seen) {
        const Rgb p = match.seen->at(x, y);
        const TColor colour = static_cast<TColor>(p.r | p.g << 8 | p.b << 16);
        found = nearestCode(colour);
        line += colourText(colour) + ", code " + std::to_string(found);
    } else {
        line += "not read";
    }
    line += "; expected code " + std::to_string(expected);
    if (expected == 0)
        line += ", not compared";
    else if (match.seen && found != expected)
        line += ", differs";
    return line;
}

std::string matchLine(const FrameMatch& match) {
    const int compared = FramePixels - match.uncompared;
    std::string line = "counter " + std::to_string(match.counter) + " at (" +
                       std::to_string(match.left) + ", " + std::to_string(match.top) + "), zoom " +
                       std::to_string(match.zoom) + ": ";
    if (match.differing.empty())
        line += "all " + std::to_string(compared) + " pixels match";
    else
        line += std::to_string(match.differing.size()) + " of the " + std::to_string(compared) +
                " pixels differ";
    if (match.uncompared != 0)
        line += " (" + std::to_string(match.uncompared) + " of texels that code 0 not compared)";
    return line;
}

std::string sameFrameLine(const FrameMatch& match) {
    return "the same frame at every counter with the offsets " +
           offsetsLine(frameOffsets(match.counter)) +
           " and counter mod 8 = " + std::to_string(scrollRow(match.counter)) + "; the next is " +
           std::to_string(match.next);
}

std::string noMatchLine(const CompareRange& range, const std::string& shotName) {
    std::string line = "no frame of ";
    if (range.frames == 0) {
        line += "any counter";
    } else {
        const std::int32_t last = advancedCounter(range.first, range.frames - 1);
        line += "the counters " + std::to_string(range.first) + " to " + std::to_string(last);
    }
    return line + " is found in \"" + shotName + '"';
}

std::string noMatchLine(std::int32_t first, int frames, const std::string& shotName) {
    return noMatchLine(CompareRange{first, frames}, shotName);
}

std::string candidateLine(const Comparison& c) {
    if (!c.best)
        return {};
    const FrameMatch& m = *c.best;
    std::string line = "best candidate: counter " + std::to_string(m.counter) + " at (" +
                       std::to_string(m.left) + ", " + std::to_string(m.top) + "), zoom " +
                       std::to_string(m.zoom) + ", " +
                       percentOf(static_cast<int>(m.differing.size()), FramePixels - m.uncompared) +
                       " % of pixels differ";
    if (c.doubt == CompareDoubt::OtherFrame)
        line += "; the frame of counter " + std::to_string(c.rivalCounter) + " fits about as well";
    else if (c.doubt == CompareDoubt::OtherPlace)
        line += "; the same frame one square off fits about as well";
    else if (c.doubt == CompareDoubt::OtherZoom)
        line += "; the same frame at zoom " + std::to_string(c.rivalZoom) + " fits about as well";
    return line;
}

std::vector<std::string> comparisonLines(const Comparison& c, const CompareRange& range,
                                         const std::string& shotName) {
    std::vector<std::string> lines;
    if (c.found()) {
        lines.push_back(matchLine(*c.best));
        lines.push_back(sameFrameLine(*c.best));
        return lines;
    }
    lines.push_back(noMatchLine(range, shotName));
    if (c.best)
        lines.push_back(candidateLine(c));
    return lines;
}
