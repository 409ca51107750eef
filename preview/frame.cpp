#include "frame.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

constexpr double RowSwingPeriod = 7.6234;  // counter steps per radian of the row swing
constexpr double ColumnSwingPeriod = 20.0; // counter steps per radian of the column swing

// trunc(cos(t / period) * amplitude + 0.5): truncation, not rounding, for negative values.
int swing(std::int32_t counter, double period, double amplitude) {
    const double t = counter;
    // NOLINTNEXTLINE(bugprone-incorrect-roundings): the target truncates; so must we
    return static_cast<int>(static_cast<std::int64_t>(std::cos(t / period) * amplitude + 0.5));
}

// The texture by texel index, as scanline bytes: red, green, blue and a spare byte, so that a
// computed pixel goes to the frame in one 4-byte store. Its spare byte lands on the next
// column's first byte, which the computed pixel there or the mirrored half overwrites.
using TexelColours = std::array<std::array<std::uint8_t, 4>, 64>;

TexelColours texelColours(const Palette& texture) {
    TexelColours colours{};
    for (int t = 0; t < 64; ++t) {
        const TColor c = texel(texture, t);
        colours[t] = {redOf(c), greenOf(c), blueOf(c), 0};
    }
    return colours;
}

// The texel indices of row y, every column, summed as bytes in a loop the compiler vectorises:
// map bytes add as 6-bit numbers, the column part carrying into the row part, and 64 divides
// 256.
using RowTexels = std::array<std::uint8_t, FrameWidth>;
void sumRowTexels(RowTexels& texels, const FrameTables& tables, const FrameOffsets& o, int y,
                  std::uint8_t scrollBias) {
    const std::uint8_t* first = &tables.forward[o.v10 + y][o.u10];
    // Column u20 - x of the second lookup, read forwards in the reversed row.
    const std::uint8_t* second = &tables.reversed[o.v20 - y][MapCols - 1 - o.u20];
    for (int x = 0; x < FrameWidth; ++x)
        texels[x] = static_cast<std::uint8_t>((first[x] + second[x] + scrollBias) & 63);
}

// 64 - 8 * (counter mod 8): the scroll, as a byte that keeps the sum positive before the mask
std::uint8_t scrollBiasOf(std::int32_t counter) {
    return static_cast<std::uint8_t>(64 - 8 * scrollRow(counter));
}

// The computed half of row y: columns x with bit 1 clear, that is x = 4k and 4k + 1.
void computeRow(Rgb* line, const FrameTables& tables, const TexelColours& colours,
                const FrameOffsets& o, int y, std::uint8_t scrollBias) {
    RowTexels texels;
    sumRowTexels(texels, tables, o, y, scrollBias);
    auto* out = &line[0].r;
    for (int x = 0; x < FrameWidth; x += 4) {
        std::memcpy(out + 3 * x, colours[texels[x]].data(), 4);
        std::memcpy(out + 3 * (x + 1), colours[texels[x + 1]].data(), 4);
    }
}

// The other half of row y, copied from the point reflection (159 - x, 64 - y), which lies in
// the computed half and shows the same two cells with the lookups swapped.
void mirrorRow(Rgb* line, const Rgb* reflected) {
    for (int x = 2; x < FrameWidth; x += 4) {
        line[x] = reflected[FrameWidth - 1 - x];
        line[x + 1] = reflected[FrameWidth - 2 - x];
    }
}

// One frame row as the first of its `zoom` rows: with the zoom known to the compiler, each
// pixel's block row is one or two vector stores.
template <int Zoom> void enlargeRow(const std::uint32_t* line, std::uint32_t* out) {
    for (int x = 0; x < FrameWidth; ++x)
        std::fill_n(out + x * Zoom, Zoom, line[x]);
}
void enlargeRow(const std::uint32_t* line, std::uint32_t* out, int zoom) {
    using Enlarge = void (*)(const std::uint32_t*, std::uint32_t*);
    static constexpr Enlarge byZoom[] = {enlargeRow<1>, enlargeRow<2>, enlargeRow<3>,
                                         enlargeRow<4>, enlargeRow<5>, enlargeRow<6>,
                                         enlargeRow<7>, enlargeRow<8>};
    if (static_cast<unsigned>(zoom - 1) < std::size(byZoom))
        return byZoom[zoom - 1](line, out);
    for (int x = 0; x < FrameWidth; ++x)
        std::fill_n(out + x * zoom, zoom, line[x]);
}

} // namespace

FrameOffsets frameOffsets(std::int32_t counter) {
    const int a = swing(counter, RowSwingPeriod, 32);
    const int b = swing(counter, ColumnSwingPeriod, 31);
    return {40 - a, 32 - b, 104 - a, 191 - b};
}

std::string offsetsLine(const FrameOffsets& o) {
    return "v10=" + std::to_string(o.v10) + ", u10=" + std::to_string(o.u10) +
           ", v20=" + std::to_string(o.v20) + ", u20=" + std::to_string(o.u20);
}

PixelSource pixelSource(const FrameTables& tables, std::int32_t counter, int x, int y) {
    const FrameOffsets o = frameOffsets(counter);
    PixelSource source{x, y, o.v10 + y, o.u10 + x, 0, o.v20 - y, o.u20 - x, 0, 0};
    source.m1 = tables.forward[source.r1][source.c1];
    source.m2 = tables.forward[source.r2][source.c2];
    source.texel = (source.m1 + source.m2 + 64 - 8 * scrollRow(counter)) & 63;
    return source;
}

std::string pixelLine(const PixelSource& s, const Palette& texture) {
    const auto cell = [](int r, int c, int m) {
        return "map (" + std::to_string(r) + ", " + std::to_string(c) + ") = " + std::to_string(m);
    };
    const TColor colour = texel(texture, s.texel);
    std::string line = "pixel (" + std::to_string(s.x) + ", " + std::to_string(s.y) + ")";
    // The columns with bit 1 set are copied from the point reflection, not computed.
    if ((s.x & 2) != 0)
        line += ", mirrored from (" + std::to_string(FrameWidth - 1 - s.x) + ", " +
                std::to_string(FrameHeight - 1 - s.y) + ")";
    return line + ": " + cell(s.r1, s.c1, s.m1) + ", " + cell(s.r2, s.c2, s.m2) + ", texel " +
           std::to_string(s.texel) + " (row " + std::to_string(s.texel / TextureSize) +
           ", column " + std::to_string(s.texel % TextureSize) + "), " + colourText(colour) +
           ", code " + std::to_string(colourCode(colour));
}

void deriveFrameTables(const InversionTables& tables, FrameTables& derived) {
    for (int r = 0; r < MapRows; ++r) {
        std::array<std::uint8_t, MapCols>& row = derived.forward[r];
        for (int c = 0; c < MapCols; ++c)
            row[c] = static_cast<std::uint8_t>(tables.v[r][c] * 8 + tables.u[r][c]);
        std::reverse_copy(row.begin(), row.end(), derived.reversed[r].begin());
    }
}

Frame renderFrame(const InversionTables& tables, const Palette& texture, std::int32_t counter) {
    FrameTables derived;
    deriveFrameTables(tables, derived);
    return renderFrame(derived, texture, counter);
}

Frame renderFrame(const FrameTables& tables, const Palette& texture, std::int32_t counter) {
    Frame frame;
    const FrameOffsets offsets = frameOffsets(counter);
    const TexelColours colours = texelColours(texture);
    const std::uint8_t scrollBias = scrollBiasOf(counter);
    for (int y = 0; y < FrameHeight; ++y)
        computeRow(frame.rows[y].data(), tables, colours, offsets, y, scrollBias);
    for (int y = 0; y < FrameHeight; ++y)
        mirrorRow(frame.rows[y].data(), frame.rows[FrameHeight - 1 - y].data());
    return frame;
}

// Every pixel computed, which gives what the mirrored half holds: a pixel and its point
// reflection read the same two cells.
void renderFrameWords(const FrameTables& tables, const Palette& texture, std::int32_t counter,
                      FrameWords words) {
    std::array<std::uint32_t, 64> colours;
    for (int t = 0; t < 64; ++t)
        colours[t] = 0xFF000000u | rgb32FromTColor(texel(texture, t));
    const FrameOffsets offsets = frameOffsets(counter);
    const std::uint8_t scrollBias = scrollBiasOf(counter);
    RowTexels texels;
    for (int y = 0; y < FrameHeight; ++y) {
        sumRowTexels(texels, tables, offsets, y, scrollBias);
        std::uint32_t* line = words.data() + y * FrameWidth;
        for (int x = 0; x < FrameWidth; ++x)
            line[x] = colours[texels[x]];
    }
}

void zoomFrameWords(std::span<const std::uint32_t, FrameWidth * FrameHeight> words, FrameRows rows,
                    int zoom, std::uint32_t* zoomed, std::ptrdiff_t zoomedStride) {
    const std::size_t width = std::size_t{FrameWidth} * static_cast<std::size_t>(zoom);
    for (int y = 0; y < rows.count; ++y) {
        std::uint32_t* first = zoomed + y * zoom * zoomedStride;
        enlargeRow(words.data() + (rows.first + y) * FrameWidth, first, zoom);
        for (int copy = 1; copy < zoom; ++copy)
            std::memcpy(first + copy * zoomedStride, first, width * sizeof(std::uint32_t));
    }
}
