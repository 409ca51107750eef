#include "png_preview.h"
#include "preview_decoder.h"
#include "support.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <zlib.h>

using namespace testing_support;

TEST(PreviewPng, TheFrameAsRendered) {
    const Palette texture = distinctTexture();
    for (const int scale : {1, 3}) {
        SCOPED_TRACE(scale);
        ScratchDir dir;
        writePreviewPng(computedTables(), texture, -24, scale, dir / "p.png");
        expectFrame(decodePng(dir / "p.png"), renderFrame(computedTables(), texture, -24), scale);
    }
}

namespace {

// The texels frame 7 shows, in order of first appearance.
std::vector<int> texelsShown() {
    Palette byIndex{};
    for (int t = 0; t < 64; ++t)
        texel(byIndex, t) = static_cast<TColor>(t); // red: the texel's index
    const Frame frame = renderFrame(computedTables(), byIndex, 7);
    std::vector<int> shown;
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x)
            if (std::find(shown.begin(), shown.end(), frame.at(x, y).r) == shown.end())
                shown.push_back(frame.at(x, y).r);
    return shown;
}

} // namespace

// A palette image at the fewest bits a pixel the frame's colours need, every pixel the frame's.
TEST(PreviewPng, APaletteOfTheFewestBits) {
    const std::vector<int> shown = texelsShown();
    ASSERT_EQ(shown.size(), 64u) << "frame 7 shows every texel";
    const struct {
        int colours, bits;
    } cases[] = {{1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 4}, {16, 4}, {17, 8}, {64, 8}};
    for (const auto& k : cases)
        for (const int scale : {1, 3}) {
            SCOPED_TRACE(std::to_string(k.colours) + " colours, scale " + std::to_string(scale));
            Palette texture{};
            for (std::size_t i = 0; i < shown.size(); ++i)
                texel(texture, shown[i]) = static_cast<TColor>(0x0A1B2C * (i % k.colours + 1));
            ScratchDir dir;
            writePreviewPng(computedTables(), texture, 7, scale, dir / "p.png");
            const std::string bytes = readBytes(dir / "p.png");
            ASSERT_GT(bytes.size(), 26u);
            EXPECT_EQ(bytes.substr(12, 4), "IHDR");
            EXPECT_EQ(static_cast<int>(bytes[24]), k.bits) << "bit depth";
            EXPECT_EQ(static_cast<int>(bytes[25]), 3) << "a palette image";
            expectFrame(decodePng(dir / "p.png"), renderFrame(computedTables(), texture, 7), scale);
        }
}

namespace {

// The pixel data of a PNG file: its IDAT chunks joined, as zlib coded them.
std::string idatOf(const std::string& png) {
    std::string data;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::size_t length = (std::size_t{static_cast<unsigned char>(png[at])} << 24) |
                                   (std::size_t{static_cast<unsigned char>(png[at + 1])} << 16) |
                                   (std::size_t{static_cast<unsigned char>(png[at + 2])} << 8) |
                                   static_cast<unsigned char>(png[at + 3]);
        if (png.compare(at + 4, 4, "IDAT") == 0)
            data += png.substr(at + 8, length);
        at += 12 + length;
    }
    return data;
}

} // namespace

// Rows that repeat code smallest as they are: no row is filtered, and zlib codes them at its
// strongest level, which its stream's header tells.
TEST(PreviewPng, RowsUnfilteredAtTheStrongestLevel) {
    for (const int scale : {1, 4}) {
        SCOPED_TRACE(scale);
        ScratchDir dir;
        writePreviewPng(computedTables(), distinctTexture(), 7, scale, dir / "p.png");
        const std::string idat = idatOf(readBytes(dir / "p.png"));
        ASSERT_GE(idat.size(), 2u);
        EXPECT_EQ(static_cast<unsigned char>(idat[1]) >> 6, 3) << "zlib's compression level";
        const std::size_t rowBytes = 1 + FrameWidth * scale; // the filter byte, 8 bits a pixel
        const auto height = static_cast<std::size_t>(FrameHeight) * static_cast<std::size_t>(scale);
        std::vector<unsigned char> rows(rowBytes * height + 1);
        uLongf length = static_cast<uLongf>(rows.size());
        ASSERT_EQ(::uncompress(rows.data(), &length, reinterpret_cast<const Bytef*>(idat.data()),
                               static_cast<uLong>(idat.size())),
                  Z_OK);
        ASSERT_EQ(length, rowBytes * height);
        for (std::size_t row = 0; row < height; ++row)
            ASSERT_EQ(rows[row * rowBytes], 0) << "row " << row << "'s filter";
    }
}

// Two colours that differ in one channel alone, by one step, are two palette entries.
TEST(PreviewPng, ColoursThatDifferInOneChannelStayApart) {
    for (const TColor step : {TColor{0x000001}, TColor{0x000100}, TColor{0x010000}}) {
        SCOPED_TRACE(step);
        Palette texture{};
        for (int t = 0; t < 64; ++t)
            texel(texture, t) = t % 2 == 0 ? 0x808080 : 0x808080 + step;
        ScratchDir dir;
        writePreviewPng(computedTables(), texture, 3, 1, dir / "p.png");
        expectFrame(decodePng(dir / "p.png"), renderFrame(computedTables(), texture, 3), 1);
    }
}
