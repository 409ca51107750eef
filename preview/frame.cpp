#include "frame.h"

#include <cmath>
#include <cstring>

namespace {

constexpr double RowSwingPeriod = 7.6234;  // counter steps per radian of the row swing
constexpr double ColumnSwingPeriod = 20.0; // counter steps per radian of the column swing
constexpr int BytesPerPixel = 3;

// trunc(cos(t / period) * amplitude + 0.5): truncation, not rounding, for negative values.
int swing(std::int32_t counter, double period, double amplitude) {
    const double t = counter;
    return static_cast<int>(static_cast<std::int64_t>(std::cos(t / period) * amplitude + 0.5));
}

bool isComputedColumn(int x) {
    return (x & 2) == 0;
}

void computeRow(std::uint8_t* line, const InversionTables& tables, const Palette& texture,
                const FrameOffsets& o, int y, int scroll) {
    const int r1 = o.v10 + y;
    const int r2 = o.v20 - y;
    for (int x = 0; x < FrameWidth; ++x) {
        if (!isComputedColumn(x))
            continue;
        const int c1 = o.u10 + x;
        const int c2 = o.u20 - x;
        // Map bytes add as 6-bit numbers: the column part carries into the row part.
        const int texel =
            (mapByte(tables, r1, c1) + mapByte(tables, r2, c2) + 512 - 8 * scroll) & 63;
        const TColor colour = texture[texel / 8][texel % 8];
        std::uint8_t* pixel = line + x * BytesPerPixel;
        pixel[0] = redOf(colour);
        pixel[1] = greenOf(colour);
        pixel[2] = blueOf(colour);
    }
}

void mirrorRow(std::uint8_t* line, const std::uint8_t* reflected) {
    for (int x = 0; x < FrameWidth; ++x)
        if (!isComputedColumn(x))
            std::memcpy(line + x * BytesPerPixel, reflected + (FrameWidth - 1 - x) * BytesPerPixel,
                        BytesPerPixel);
}

} // namespace

FrameOffsets frameOffsets(std::int32_t counter) {
    const int a = swing(counter, RowSwingPeriod, 32);
    const int b = swing(counter, ColumnSwingPeriod, 31);
    return {40 - a, 32 - b, 104 - a, 191 - b};
}

QString offsetsLine(const FrameOffsets& o) {
    return QStringLiteral("v10=%1, u10=%2, v20=%3, u20=%4")
        .arg(o.v10)
        .arg(o.u10)
        .arg(o.v20)
        .arg(o.u20);
}

QImage renderFrame(const InversionTables& tables, const Palette& texture, std::int32_t counter) {
    QImage frame(FrameWidth, FrameHeight, QImage::Format_RGB888);
    const FrameOffsets offsets = frameOffsets(counter);
    const int scroll = scrollRow(counter);
    for (int y = 0; y < FrameHeight; ++y)
        computeRow(frame.scanLine(y), tables, texture, offsets, y, scroll);
    for (int y = 0; y < FrameHeight; ++y)
        mirrorRow(frame.scanLine(y), frame.constScanLine(FrameHeight - 1 - y));
    return frame;
}
