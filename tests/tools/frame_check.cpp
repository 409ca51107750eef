// Compares a screenshot of invmap's window with the frame its tables produce, computed the long
// way by the tests' own oracle, which shares no code with the renderer.
// usage: frame_check SCREENSHOT CREDITS COUNTER X Y
// Exit 0 when the 160 x 65 region at (X, Y) of SCREENSHOT equals, pixel for pixel, the frame
// for COUNTER from CREDITS. Y "any": at any row, the one found printed as "top=Y".

#include "reference_frame.h"
#include "texture.h"

#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

int main(int argc, char* argv[]) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: frame_check SCREENSHOT CREDITS COUNTER X Y\n");
        return 2;
    }
    const QImage shot =
        QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32);
    if (shot.isNull()) {
        std::fprintf(stderr, "\"%s\": not a readable image\n", argv[1]);
        return 2;
    }
    Palette palette{};
    sampleTexturePalette(readBitmap(argv[2]), palette);
    auto tables = std::make_unique<InversionTables>();
    computeInversionTables(*tables);
    const auto counter = static_cast<std::int32_t>(std::strtol(argv[3], nullptr, 10));
    const Frame frame = testing_support::referenceFrame(*tables, palette, counter);
    const int left = std::atoi(argv[4]);
    const auto differing = [&](int top, bool report) {
        int wrong = 0;
        for (int y = 0; y < FrameHeight; ++y)
            for (int x = 0; x < FrameWidth; ++x) {
                const Rgb want = frame.at(x, y);
                const QRgb expected = qRgb(want.r, want.g, want.b);
                const QRgb shown = shot.pixel(left + x, top + y);
                if (shown != expected && wrong++ < 5 && report)
                    std::fprintf(stderr, "pixel (%d, %d): shown %08x, expected %08x\n", x, y, shown,
                                 expected);
            }
        return wrong;
    };
    if (std::string_view(argv[5]) == "any") {
        for (int top = 0; top + FrameHeight <= shot.height(); ++top)
            if (differing(top, false) == 0) {
                std::printf("top=%d\n", top);
                return 0;
            }
        std::fprintf(stderr, "the frame for counter %d is at no row of column %d\n", counter, left);
        return 1;
    }
    const int top = std::atoi(argv[5]);
    const int wrong = differing(top, true);
    if (wrong > 0) {
        std::fprintf(stderr, "%d of %d pixels differ from the frame for counter %d\n", wrong,
                     FrameWidth * FrameHeight, counter);
        return 1;
    }
    std::printf("frame for counter %d shown exactly at (%d, %d)\n", counter, left, top);
    return 0;
}
