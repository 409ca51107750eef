/*
 * Computes a frame one pixel at a time as an expected answer: two table entries are added, and the
 * sum picks a texel. Drawn with indexPalette, a frame carries texel numbers in its red channel,
 * which texelAt reads back.
 */
#include "reference_frame.h"

#include <cmath>
#include <gtest/gtest.h>

namespace testing_support {

Frame referenceFrame(const InversionTables& t, const Palette& texture, std::int32_t counter) {
    const double c = counter;
    const int a = static_cast<int>(std::trunc(std::cos(c / 7.6234) * 32 + 0.5));
    const int b = static_cast<int>(std::trunc(std::cos(c / 20) * 31 + 0.5));
    const int v10 = 40 - a, u10 = 32 - b, v20 = 104 - a, u20 = 191 - b;
    const long long scroll = ((static_cast<long long>(counter) % 8) + 8) % 8;
    Frame frame{};
    for (int y = 0; y < 65; ++y)
        for (int x = 0; x < 160; ++x) {
            // a (-31 to 32) and b (-30 to 31) keep the lookups within rows 8 to 135 and columns 1
            // to 221. At counter 0, pixel (0, 0) adds entries [8][1] and [72][160].
            const int r1 = v10 + y, c1 = u10 + x, r2 = v20 - y, c2 = u20 - x;
            const int su = t.u[r1][c1] + t.u[r2][c2];
            // A sum of 13 gives u = 5 and carries 1 into v.
            const int carry = su / 8, u = su % 8;
            const int v = static_cast<int>((t.v[r1][c1] + t.v[r2][c2] + carry - scroll + 800) % 8);
            const TColor colour = texture[v][u];
            frame.rows[y][x] = {static_cast<std::uint8_t>(colour & 0xFF),
                                static_cast<std::uint8_t>(colour >> 8 & 0xFF),
                                static_cast<std::uint8_t>(colour >> 16 & 0xFF)};
        }
    return frame;
}

Palette indexPalette() {
    Palette p{};
    for (int t = 0; t < 64; ++t)
        p[t / 8][t % 8] = static_cast<TColor>(t) | 0x400000; // blue set: channels must stay apart
    return p;
}

int texelAt(const Frame& frame, int x, int y) {
    const Rgb rgb = frame.at(x, y);
    EXPECT_EQ(rgb.b, 0x40) << x << "," << y;
    EXPECT_EQ(rgb.g, 0) << x << "," << y;
    return rgb.r;
}

} // namespace testing_support
