#include "texture.h"

#include "bytesink.h"

#include <array>

void sampleTexturePalette(const Bitmap& credits, Palette& palette) {
    for (int i = 0; i < TextureSize; ++i)
        for (int j = 0; j < TextureSize; ++j) {
            const int x = SampleSpacing * j, y = SampleSpacing * i;
            palette[i][j] =
                credits.contains(x, y) ? tcolorFromRgb32(credits.at(x, y)) : OutsideImageColour;
        }
}

std::uint8_t colourCode(TColor colour) {
    for (const CodedColour& coded : CodedColours)
        if (coded.colour == colour)
            return coded.code;
    return 0;
}

void deriveColourCodes(const Palette& palette, ColourCodes& codes) {
    for (int i = 0; i < TextureSize; ++i)
        for (int j = 0; j < TextureSize; ++j)
            codes[i][j] = colourCode(palette[i][j]);
}

void writePixelPairFile(const ColourCodes& codes, const std::filesystem::path& file) {
    const auto code = [&codes](int t) { return texel(codes, t); };
    std::array<std::uint8_t, PixelPairRows * PixelPairCols> bytes;
    for (int k = 0; k < PixelPairRows; ++k)
        for (int l = 0; l < PixelPairCols; ++l)
            bytes[k * PixelPairCols + l] =
                static_cast<std::uint8_t>(code(k % 64) * 8 + code(l % 64));
    ByteSink sink(file);
    sink.put(bytes);
    sink.close();
}
