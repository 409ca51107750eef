// Compares a screenshot of invmap's window with the frame its tables produce, computed the long
// way by the tests' own oracle, which shares no code with the renderer.
// usage: frame_check SCREENSHOT CREDITS COUNTER X Y
// Exit 0 when the 160 x 65 region at (X, Y) of SCREENSHOT equals, pixel for pixel, the frame
// for COUNTER from CREDITS. Searches: Y "any" looks in every row of column X and prints
// "top=Y"; COUNTER "FROM..TO" with X and Y "any" looks for the first of those counters'
// frames anywhere and prints "counter=C x=X y=Y"; with X and Y given, "counter=C".

#include "reference_frame.h"
#include "texture.h"

#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>

namespace {

struct Shot {
    QImage image;
    // Whether the frame lies at (left, top), leaving at the first differing pixel; each one is
    // told on standard error, the first five of them, where `report`.
    int differing(const Frame& frame, int left, int top, bool report) const {
        int wrong = 0;
        for (int y = 0; y < FrameHeight; ++y)
            for (int x = 0; x < FrameWidth; ++x) {
                const Rgb want = frame.at(x, y);
                const QRgb expected = qRgb(want.r, want.g, want.b);
                const QRgb shown = image.pixel(left + x, top + y);
                if (shown == expected)
                    continue;
                if (!report)
                    return 1;
                if (wrong++ < 5)
                    std::fprintf(stderr, "pixel (%d, %d): shown %08x, expected %08x\n", x, y, shown,
                                 expected);
            }
        return wrong;
    }
};

// The places to look: `at` itself, or every one where a frame fits in `extent`.
std::pair<int, int> placesOf(const char* at, int extent, int size) {
    if (std::string_view(at) == "any")
        return {0, extent - size};
    const int place = std::atoi(at);
    return {place, place};
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: frame_check SCREENSHOT CREDITS COUNTER X Y\n");
        return 2;
    }
    const Shot shot{QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32)};
    if (shot.image.isNull()) {
        std::fprintf(stderr, "\"%s\": not a readable image\n", argv[1]);
        return 2;
    }
    Palette palette{};
    sampleTexturePalette(readBitmap(argv[2]), palette);
    auto tables = std::make_unique<InversionTables>();
    computeInversionTables(*tables);
    const std::string_view counters = argv[3];
    const std::size_t dots = counters.find("..");
    const bool searched = dots != std::string_view::npos || std::string_view(argv[4]) == "any" ||
                          std::string_view(argv[5]) == "any";
    const auto first = static_cast<std::int32_t>(std::strtol(argv[3], nullptr, 10));
    const auto last = dots == std::string_view::npos
                          ? first
                          : static_cast<std::int32_t>(std::strtol(argv[3] + dots + 2, nullptr, 10));
    const auto [leftFrom, leftTo] = placesOf(argv[4], shot.image.width(), FrameWidth);
    const auto [topFrom, topTo] = placesOf(argv[5], shot.image.height(), FrameHeight);
    if (!searched) {
        const Frame frame = testing_support::referenceFrame(*tables, palette, first);
        const int wrong = shot.differing(frame, leftFrom, topFrom, true);
        if (wrong > 0) {
            std::fprintf(stderr, "%d of %d pixels differ from the frame for counter %d\n", wrong,
                         FrameWidth * FrameHeight, first);
            return 1;
        }
        std::printf("frame for counter %d shown exactly at (%d, %d)\n", first, leftFrom, topFrom);
        return 0;
    }
    for (std::int64_t counter = first; counter <= last; ++counter) {
        const Frame frame =
            testing_support::referenceFrame(*tables, palette, static_cast<std::int32_t>(counter));
        for (int top = topFrom; top <= topTo; ++top)
            for (int left = leftFrom; left <= leftTo; ++left)
                if (shot.differing(frame, left, top, false) == 0) {
                    if (dots == std::string_view::npos)
                        std::printf("top=%d\n", top);
                    else if (leftFrom == leftTo && topFrom == topTo)
                        std::printf("counter=%lld\n", static_cast<long long>(counter));
                    else
                        std::printf("counter=%lld x=%d y=%d\n", static_cast<long long>(counter),
                                    left, top);
                    return 0;
                }
    }
    std::fprintf(stderr, "no frame of counters %s is shown there\n", argv[3]);
    return 1;
}
