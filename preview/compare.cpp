#include "compare.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <tuple>

namespace {

// A run of this many frame pixels along a row, their codes packed 3 bits each, is what a
// frame is looked for by: long enough to be rare where the frame is not.
constexpr int RunLength = 12;
constexpr int RunsAcross = FrameWidth / RunLength; // 13 runs a row, from column 0
constexpr int RowStep = 4;                         // every fourth row holds runs

using CodeFrame = std::array<std::array<std::uint8_t, FrameWidth>, FrameHeight>;

// The screenshot as codes of target colours.
struct CodedShot {
    int width = 0, height = 0;
    std::vector<std::uint8_t> codes;
    int at(int x, int y) const { return codes[static_cast<std::size_t>(y) * width + x]; }
};

CodedShot coded(const Bitmap& shot) {
    CodedShot c{shot.keptWidth(), shot.keptHeight(), {}};
    c.codes.resize(static_cast<std::size_t>(c.width) * c.height);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            c.codes[static_cast<std::size_t>(y) * c.width + x] =
                nearestCode(tcolorFromRgb32(shot.at(x, y)));
    return c;
}

// Each pixel's code: the texel the frame shows there, through the texture's codes.
CodeFrame codeFrame(const FrameTables& tables, const ColourCodes& codes, std::int32_t counter) {
    Palette byIndex{};
    for (int t = 0; t < TextureSize * TextureSize; ++t)
        texel(byIndex, t) = static_cast<TColor>(t); // red is the texel's index
    const Frame frame = renderFrame(tables, byIndex, counter);
    CodeFrame coded{};
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x)
            coded[y][x] = texel(codes, frame.at(x, y).r);
    return coded;
}

// A run's codes packed, or none where it could not be told from its surroundings: a code 0,
// which no screenshot colour is, or fewer than three codes in it.
std::optional<std::uint64_t> runKey(const std::array<int, RunLength>& run) {
    std::uint64_t key = 0;
    unsigned seen = 0;
    for (const int code : run) {
        if (code == 0)
            return std::nullopt;
        key = key << 3 | static_cast<unsigned>(code);
        seen |= 1u << code;
    }
    if (std::popcount(seen) < 3)
        return std::nullopt;
    return key;
}

struct Run {
    std::uint64_t key;
    int frame; // index from the first counter
    int x, y;  // where the run starts in that frame
    bool operator<(const Run& other) const { return key < other.key; }
};

std::vector<Run> runsOf(const std::vector<CodeFrame>& frames) {
    std::vector<Run> runs;
    for (int f = 0; f < static_cast<int>(frames.size()); ++f)
        for (int y = 0; y < FrameHeight; y += RowStep)
            for (int r = 0; r < RunsAcross; ++r) {
                std::array<int, RunLength> run{};
                for (int i = 0; i < RunLength; ++i)
                    run[i] = frames[f][y][r * RunLength + i];
                if (const auto key = runKey(run))
                    runs.push_back({*key, f, r * RunLength, y});
            }
    std::sort(runs.begin(), runs.end());
    return runs;
}

struct Place {
    int zoom, frame, top, left;
    bool operator==(const Place&) const = default;
    bool operator<(const Place& other) const {
        return std::tie(zoom, frame, top, left) <
               std::tie(other.zoom, other.frame, other.top, other.left);
    }
};

// The frame pixels whose square in the screenshot, read at its centre, shows another code;
// gives up once there are more than `most`. A texel that codes 0 is drawn as the target draws
// it, which is not known here: it is not compared.
std::vector<DifferingPixel> differences(const CodeFrame& frame, const CodedShot& shot,
                                        const Place& p, std::size_t most) {
    std::vector<DifferingPixel> differing;
    const int centre = p.zoom / 2;
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x) {
            const int found = shot.at(p.left + p.zoom * x + centre, p.top + p.zoom * y + centre);
            if (found == frame[y][x] || frame[y][x] == 0)
                continue;
            differing.push_back({x, y, frame[y][x], found});
            if (differing.size() > most)
                return differing;
        }
    return differing;
}

// The frame's places at `zoom` that the run ending at the screenshot's square (left, top),
// with its codes `key`, points to.
void addPlaces(std::vector<Place>& places, const std::vector<Run>& runs, const CodedShot& shot,
               std::uint64_t key, int zoom, int left, int top) {
    const auto [from, to] = std::equal_range(runs.begin(), runs.end(), Run{key, 0, 0, 0});
    for (auto r = from; r != to; ++r) {
        const Place p{zoom, r->frame, top - zoom * r->y, left - zoom * r->x};
        if (p.left >= 0 && p.top >= 0 && p.left + FrameWidth * zoom <= shot.width &&
            p.top + FrameHeight * zoom <= shot.height)
            places.push_back(p);
    }
}

// Every place at `zoom` where a run of a frame shows exactly in the screenshot, as the frame's
// place. The squares along a row read at their centres, each run's key rolled on by one square.
void addCandidates(std::vector<Place>& places, const CodedShot& shot, const std::vector<Run>& runs,
                   int zoom) {
    constexpr std::uint64_t KeyMask = (std::uint64_t{1} << (3 * RunLength)) - 1;
    const int centre = zoom / 2;
    for (int top = 0; top + zoom <= shot.height; ++top)
        for (int phase = 0; phase < zoom; ++phase) {
            std::uint64_t key = 0;
            std::array<int, 6> inRun{}; // how many squares of the run have each code
            for (int j = 0; phase + zoom * (j + 1) <= shot.width; ++j) {
                const int code = shot.at(phase + zoom * j + centre, top + centre);
                key = (key << 3 | static_cast<unsigned>(code)) & KeyMask;
                ++inRun[code];
                if (j >= RunLength)
                    --inRun[shot.at(phase + zoom * (j - RunLength) + centre, top + centre)];
                if (j < RunLength - 1)
                    continue;
                const int distinct = static_cast<int>(
                    std::count_if(inRun.begin() + 1, inRun.end(), [](int n) { return n > 0; }));
                if (distinct >= 3) // a run of fewer codes tells no place from another
                    addPlaces(places, runs, shot, key, zoom, phase + zoom * (j - RunLength + 1),
                              top);
            }
        }
}

// Every place at every zoom where a run of a frame shows: those that more runs agree on first,
// as the likelier.
std::vector<Place> candidates(const CodedShot& shot, const std::vector<Run>& runs) {
    std::vector<Place> places;
    for (int zoom = 1; zoom <= MaxCompareZoom; ++zoom) {
        if (FrameWidth * zoom > shot.width || FrameHeight * zoom > shot.height)
            break;
        addCandidates(places, shot, runs, zoom);
    }
    std::sort(places.begin(), places.end());
    std::vector<std::pair<int, Place>> counted; // how many runs, negated, and the place
    for (std::size_t i = 0; i < places.size();) {
        std::size_t end = i + 1;
        while (end < places.size() && places[end] == places[i])
            ++end;
        counted.emplace_back(-static_cast<int>(end - i), places[i]);
        i = end;
    }
    std::sort(counted.begin(), counted.end());
    std::vector<Place> likelier;
    likelier.reserve(counted.size());
    for (const auto& [runsAgreeing, place] : counted)
        likelier.push_back(place);
    return likelier;
}

// Where the squares of the frame lie exactly: a square read at its centre also reads right a
// pixel or more off, so of the places around `found` the one whose squares hold the fewest
// pixels of another code, the highest and then leftmost of those as good.
Place squaresAligned(const CodeFrame& frame, const CodedShot& shot, const Place& found) {
    const int z = found.zoom;
    Place best = found;
    long fewest = -1;
    for (int top = found.top - z + 1; top < found.top + z; ++top)
        for (int left = found.left - z + 1; left < found.left + z; ++left) {
            if (top < 0 || left < 0 || left + FrameWidth * z > shot.width ||
                top + FrameHeight * z > shot.height)
                continue;
            long wrong = 0;
            for (int y = 0; y < FrameHeight * z && (fewest < 0 || wrong < fewest); ++y)
                for (int x = 0; x < FrameWidth * z; ++x) {
                    const int code = frame[y / z][x / z];
                    wrong += code != 0 && shot.at(left + x, top + y) != code;
                }
            if (fewest < 0 || wrong < fewest) {
                fewest = wrong;
                best = {z, found.frame, top, left};
            }
        }
    return best;
}

std::size_t uncompared(const CodeFrame& frame) {
    std::size_t zero = 0;
    for (const auto& row : frame)
        zero += static_cast<std::size_t>(std::count(row.begin(), row.end(), 0));
    return zero;
}

} // namespace

Frame differenceFrame(const FrameTables& tables, const Palette& texture, const FrameMatch& match) {
    Frame frame = renderFrame(tables, targetColours(texture, UncomparedColour), match.counter);
    const Rgb marked{redOf(DifferenceColour), greenOf(DifferenceColour), blueOf(DifferenceColour)};
    for (const DifferingPixel& d : match.differing)
        frame.rows[d.y][d.x] = marked;
    return frame;
}

std::string matchLine(const FrameMatch& match) {
    const int compared = FrameWidth * FrameHeight - match.uncompared;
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

std::string noMatchLine(std::int32_t first, int frames, const std::string& shotName) {
    return "no frame of the counters " + std::to_string(first) + " to " +
           std::to_string(advancedCounter(first, frames - 1)) + " is found in \"" + shotName + '"';
}

std::optional<FrameMatch> findFrame(const Bitmap& shot, const FrameTables& tables,
                                    const ColourCodes& codes, std::int32_t first, int frames) {
    std::vector<CodeFrame> expected(static_cast<std::size_t>(frames));
    for (int f = 0; f < frames; ++f)
        expected[f] = codeFrame(tables, codes, advancedCounter(first, f));
    const CodedShot screen = coded(shot);
    std::optional<FrameMatch> best;
    Place bestPlace{};
    std::size_t most = static_cast<std::size_t>(FrameWidth) * FrameHeight;
    for (const Place& p : candidates(screen, runsOf(expected))) {
        std::vector<DifferingPixel> differing = differences(expected[p.frame], screen, p, most);
        if (best && (differing.size() > most || (differing.size() == most && bestPlace < p)))
            continue;
        most = differing.size();
        bestPlace = p;
        best = FrameMatch{
            advancedCounter(first, p.frame), p.left, p.top, p.zoom, std::move(differing), 0};
    }
    if (!best)
        return best;
    const CodeFrame& frame = expected[bestPlace.frame];
    const Place aligned = squaresAligned(frame, screen, bestPlace);
    best->left = aligned.left;
    best->top = aligned.top;
    best->differing = differences(frame, screen, aligned, FrameWidth * FrameHeight);
    best->uncompared = static_cast<int>(uncompared(frame));
    return best;
}
