// What --compare costs on screenshots made to be hard, beside an ordinary screenshot of the
// same size and beside reading and mapping that screenshot to target colours alone: rows that
// repeat one run of pixels the frames share, tiles of the frame, noise of the target colours.
// Each is read from its bitmap's bytes and compared in a process of its own: the time, and the
// rise of the peak memory.
// usage: compare_cost [SIDE...]   (default 512 1024 2048)
#include "compare.h"
#include "startup.h"
#include "support.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace testing_support;

namespace {

long peakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct Setup {
    TableState state;
    FrameTables tables;
};

const Setup& setup() {
    static const auto s = [] {
        auto made = std::make_unique<Setup>();
        made->state.credits = bitmapOf(asymmetricCredits(448, 320));
        computeTables(made->state);
        deriveColourCodes(made->state.palette, made->state.codes);
        deriveFrameTables(made->state.inversion, made->tables);
        return made;
    }();
    return *s;
}

Rgb32 rgb32(Rgb p) {
    return 0xFF000000 | Rgb32{p.r} << 16 | Rgb32{p.g} << 8 | p.b;
}

const Frame& frame() {
    static const Frame f =
        renderFrame(setup().tables, targetColours(setup().state.palette, 0), 5000);
    return f;
}

// An emulator's screenshot: a border of one colour, the frame at zoom 2 in it.
Picture ordinary(int side) {
    Picture p{side, side, std::vector<Rgb32>(std::size_t(side) * side, 0xFF000000)};
    for (int y = 0; y < FrameHeight * 2; ++y)
        for (int x = 0; x < FrameWidth * 2; ++x)
            p.pixels[std::size_t(y + 37) * side + x + 41] = rgb32(frame().at(x / 2, y / 2));
    return p;
}

// Every row one run of twelve pixels of the frame, over and over.
Picture periodic(int side) {
    Picture p{side, side, std::vector<Rgb32>(std::size_t(side) * side)};
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            p.pixels[std::size_t(y) * side + x] = rgb32(frame().at(x % 12, 8));
    return p;
}

// The frame at zoom 1, tiled.
Picture tiles(int side) {
    Picture p{side, side, std::vector<Rgb32>(std::size_t(side) * side)};
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            p.pixels[std::size_t(y) * side + x] =
                rgb32(frame().at(x % FrameWidth, y % FrameHeight));
    return p;
}

Picture noise(int side) {
    Picture p{side, side, std::vector<Rgb32>(std::size_t(side) * side)};
    std::mt19937 random(1);
    for (Rgb32& pixel : p.pixels) {
        const TColor c = CodedColours[random() % 5].colour;
        pixel = 0xFF000000 | Rgb32{redOf(c)} << 16 | Rgb32{greenOf(c)} << 8 | blueOf(c);
    }
    return p;
}

struct Cost {
    double ms;
    double mib;
};

// In a child: reads the bitmap from its bytes and maps it (`compare` false), or compares it.
Cost measure(const std::string& bytes, bool compare) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        std::abort();
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        const long before = peakKiB();
        const auto start = std::chrono::steady_clock::now();
        const Bitmap shot = decodeBitmap(
            {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, WholeImage);
        if (compare) {
            const Comparison c =
                compareScreenshot(shot, setup().tables, setup().state.codes, {0, 0});
            if (c.best && c.best->zoom == 0)
                std::abort(); // keeps the comparison
        } else {
            std::vector<std::uint8_t> codes(std::size_t(shot.keptWidth()) * shot.keptHeight());
            Rgb32 last = 0;
            std::uint8_t code = nearestCode(tcolorFromRgb32(last));
            for (int y = 0; y < shot.keptHeight(); ++y)
                for (int x = 0; x < shot.keptWidth(); ++x) {
                    const Rgb32 pixel = shot.at(x, y);
                    if (pixel != last)
                        code = nearestCode(tcolorFromRgb32(last = pixel));
                    codes[std::size_t(y) * shot.keptWidth() + x] = code;
                }
            if (codes[0] == 7)
                std::abort();
        }
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        const Cost cost{took.count(), static_cast<double>(peakKiB() - before) / 1024};
        if (write(pipeFds[1], &cost, sizeof cost) != sizeof cost)
            _exit(1);
        _exit(0);
    }
    close(pipeFds[1]);
    Cost cost{};
    if (read(pipeFds[0], &cost, sizeof cost) != sizeof cost)
        std::abort();
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return cost;
}

// The median of `rounds` children's times, the largest memory.
Cost median(const std::string& bytes, bool compare, int rounds) {
    std::vector<Cost> costs;
    costs.reserve(static_cast<std::size_t>(rounds));
    for (int i = 0; i < rounds; ++i)
        costs.push_back(measure(bytes, compare));
    std::sort(costs.begin(), costs.end(), [](const Cost& a, const Cost& b) { return a.ms < b.ms; });
    double mib = 0;
    for (const Cost& c : costs)
        mib = std::max(mib, c.mib);
    return {costs[costs.size() / 2].ms, mib};
}

} // namespace

int main(int argc, char* argv[]) {
    std::vector<int> sides;
    for (int i = 1; i < argc; ++i)
        sides.push_back(std::atoi(argv[i]));
    if (sides.empty())
        sides = {512, 1024, 2048};
    setup();
    std::printf("--compare over every counter, each in a process of its own (median time of 5, "
                "largest rise of the peak RSS), against an ordinary screenshot of the same size "
                "and against reading and mapping it:\n");
    for (const int side : sides) {
        const std::string ordinaryBytes = bitmapBytes(ordinary(side));
        const Cost read = median(ordinaryBytes, false, 5);
        const Cost base = median(ordinaryBytes, true, 5);
        std::printf("%d x %d: read and map %.1f ms %.1f MiB; ordinary %.1f ms %.1f MiB (%.1f x, "
                    "%.1f x the reading)\n",
                    side, side, read.ms, read.mib, base.ms, base.mib, base.ms / read.ms,
                    base.mib / read.mib);
        const struct {
            const char* name;
            Picture (*make)(int);
        } cases[] = {{"periodic rows", periodic}, {"tiles of the frame", tiles}, {"noise", noise}};
        for (const auto& k : cases) {
            const Cost c = median(bitmapBytes(k.make(side)), true, 5);
            std::printf("  %-20s %8.1f ms %7.1f MiB: %5.2f x the ordinary's time, %5.2f x its "
                        "memory; %5.1f x and %4.2f x the reading's\n",
                        k.name, c.ms, c.mib, c.ms / base.ms, c.mib / base.mib, c.ms / read.ms,
                        c.mib / read.mib);
        }
    }
    return 0;
}
