/*
 * Samples the texture from the credits image, gives each texel a colour code, describes the texels
 * that match no target colour, and writes the pixel-pair table. colourCode makes the match for the
 * codes, the artist's note and the preview alike, so they agree on which texels are 0. The
 * functions keep no state between calls; the codes must be derived before the pair file is
 * written.
 */
#include "texture.h"

#include "bytesink.h"

#include <array>
#include <cstdio>

// Every sample point that lies in the image lies in the corner the reader keeps.
static_assert(SampleSpacing * (TextureSize - 1) < KeptWidth &&
              SampleSpacing * (TextureSize - 1) < KeptHeight);

void sampleTexturePalette(const Bitmap& credits, Palette& palette) {
    for (int i = 0; i < TextureSize; ++i)
        for (int j = 0; j < TextureSize; ++j) {
            // Rows step down the image and columns across it: palette[2][5] comes from pixel (40,
            // 16). The furthest sample is at 56, so an image of 57 x 57 covers them all.
            const int x = SampleSpacing * j, y = SampleSpacing * i;
            palette[i][j] =
                credits.contains(x, y) ? tcolorFromRgb32(credits.at(x, y)) : OutsideImageColour;
        }
}

// The match is exact: 0x5500AA gives 2, but 0x5500AB, one step of red away, gives 0.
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

std::vector<OffTargetTexel> offTargetTexels(const Palette& palette) {
    std::vector<OffTargetTexel> texels;
    for (int y = 0; y < TextureSize; ++y)
        for (int x = 0; x < TextureSize; ++x)
            if (colourCode(palette[y][x]) == 0)
                texels.push_back({x, y, palette[y][x]});
    return texels;
}

Palette targetColours(const Palette& palette, TColor codeZero) {
    Palette drawn{};
    for (int t = 0; t < TextureSize * TextureSize; ++t) {
        const std::uint8_t code = colourCode(texel(palette, t));
        // Relies on CodedColours being listed by code from 1 without gaps: code 3 reads entry 2.
        // Code 0 must be caught first, as it would index before the array.
        texel(drawn, t) = code == 0 ? codeZero : CodedColours[code - 1].colour;
    }
    return drawn;
}

std::string colourText(TColor colour) {
    // Exactly "#", six hex digits and the terminating null.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", redOf(colour), greenOf(colour),
                  blueOf(colour));
    return text;
}

namespace {

// "(x,y) #RRGGBB". Built by appending: GCC 12 warns falsely of overlap (-Wrestrict) where a
// literal is put before a string.
std::string texelText(const OffTargetTexel& texel) {
    char place[32];
    std::snprintf(place, sizeof place, "(%d,%d) ", texel.x, texel.y);
    std::string text = place;
    text += colourText(texel.colour);
    return text;
}

} // namespace

std::string offTargetNote(const Palette& palette) {
    constexpr std::size_t Listed = 8;
    const std::vector<OffTargetTexel> texels = offTargetTexels(palette);
    if (texels.empty())
        return {};
    const bool one = texels.size() == 1;
    std::string note = std::to_string(texels.size()) + " of the 64 texels " + (one ? "is" : "are") +
                       " none of the five target colours and " + (one ? "codes" : "code") + " 0: ";
    for (std::size_t k = 0; k < texels.size() && k < Listed; ++k)
        note += (k == 0 ? "" : ", ") + texelText(texels[k]);
    // With 11 such texels, eight are listed and " and 3 more" follows.
    if (texels.size() > Listed) {
        char more[32];
        std::snprintf(more, sizeof more, " and %d more", static_cast<int>(texels.size() - Listed));
        note += more;
    }
    return note;
}

void writePixelPairFile(const ColourCodes& codes, const std::filesystem::path& file) {
    const auto code = [&codes](int t) { return texel(codes, t); };
    std::array<std::uint8_t, PixelPairRows * PixelPairCols> bytes;
    // Both indices wrap at 64, so the 64 x 64 block of pairs repeats twice down and four times
    // across. Codes 3 for k and 5 for l give 3 * 8 + 5 = 29; as codes stay below 8, the two can be
    // told apart again.
    for (int k = 0; k < PixelPairRows; ++k)
        for (int l = 0; l < PixelPairCols; ++l)
            bytes[k * PixelPairCols + l] =
                static_cast<std::uint8_t>(code(k % 64) * 8 + code(l % 64));
    ByteSink sink(file);
    sink.put(bytes);
    sink.close();
}
