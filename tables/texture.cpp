#include "texture.h"

#include "bytesink.h"
#include "texture_check.h"

#include <algorithm>
#include <array>
#include <cstdio>

// Every sample point that lies in the image lies in the corner the reader keeps.
static_assert(SampleSpacing * (TextureSize - 1) < KeptWidth &&
              SampleSpacing * (TextureSize - 1) < KeptHeight);

void sampleTexturePalette(const Bitmap& credits, Palette& palette) {
    for (int i = 0; i < TextureSize; ++i)
        for (int j = 0; j < TextureSize; ++j) {
            // The column j drives x and the row i drives y: palette[1][3] is pixel (24,8).
            const int x = SampleSpacing * j, y = SampleSpacing * i;
            palette[i][j] =
                credits.contains(x, y) ? tcolorFromRgb32(credits.at(x, y)) : OutsideImageColour;
        }
}

// Matches exactly, with no tolerance: 0xFEFEFE gives 0, not the 5 of white. OutsideImageColour is
// not in the table, so it gives 0 too.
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

Palette targetColours(const Palette& palette, TColor codeZero) {
    Palette drawn{};
    for (int t = 0; t < TextureSize * TextureSize; ++t) {
        const std::uint8_t code = colourCode(texel(palette, t));
        // Codes count from 1 in table order, so code 2 is CodedColours[1]. Reordering the table
        // without its codes would break this. Code 0 must be caught first, as it has no entry.
        texel(drawn, t) = code == 0 ? codeZero : CodedColours[code - 1].colour;
    }
    return drawn;
}

std::string colourText(TColor colour) {
    // Holds "#", six hex digits and the terminating null, exactly 8 bytes.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", redOf(colour), greenOf(colour),
                  blueOf(colour));
    return text;
}

std::uint8_t nearestCode(TColor colour) {
    const auto difference = [](std::uint8_t a, std::uint8_t b) {
        // The bytes widen to int, so the difference may be negative without wrapping.
        const int d = a - b;
        return d * d;
    };
    std::uint8_t best = 0;
    // One more than the greatest possible distance, so the first entry is always taken and the
    // result is 1..5, never 0. Callers rely on that when they index with the code less 1.
    int bestDistance = 3 * 255 * 255 + 1;
    for (const CodedColour& coded : CodedColours) {
        const int distance = difference(redOf(colour), redOf(coded.colour)) +
                             difference(greenOf(colour), greenOf(coded.colour)) +
                             difference(blueOf(colour), blueOf(coded.colour));
        // Strictly less, so a tie keeps the earlier entry. For 0xFEFEFE black is 3 * 254 * 254 =
        // 193548 away and white 3, which gives 5.
        if (distance < bestDistance) {
            best = coded.code;
            bestDistance = distance;
        }
    }
    return best;
}

TextureSamples textureSamples(const Bitmap& credits) {
    TextureSamples samples;
    samples.imageWidth = credits.width;
    samples.imageHeight = credits.height;
    for (int t = 0; t < TextureSize * TextureSize; ++t) {
        SamplePoint& point = samples.points[t];
        // Texel 11 has column 3 and row 1, so its point is (24,8).
        point.x = SampleSpacing * (t % TextureSize);
        point.y = SampleSpacing * (t / TextureSize);
        point.inImage = credits.contains(point.x, point.y);
        point.colour =
            point.inImage ? tcolorFromRgb32(credits.at(point.x, point.y)) : OutsideImageColour;
        // A point beyond the image counts as opaque, which keeps it out of the alpha note.
        point.alpha = point.inImage ? credits.alphaAt(point.x, point.y) : 255;
        point.code = colourCode(point.colour);
    }
    samples.format = credits.format;
    // Must follow the loop: the check reads each point's place and inImage, then sets blockMixed
    // and the block totals.
    checkTextureBlocks(credits, samples);
    return samples;
}

namespace {

constexpr std::size_t Listed = 8;

// Built by appending: GCC 12 warns falsely of overlap (-Wrestrict) where a literal is put before
// a string.
std::string placeText(const SamplePoint& point) {
    char place[32];
    std::snprintf(place, sizeof place, "(%d,%d) ", point.x, point.y);
    std::string text = place;
    text += colourText(point.colour);
    return text;
}

// "N of the 64 <what>: <first 8 points>; ... and M more", `one` or `many` as N is 1 or more, or
// nothing where no point is one.
template <typename Is, typename Text>
std::string pointList(const TextureSamples& samples, const char* one, const char* many, Is is,
                      Text text) {
    // Points into `samples`, which outlives this call, so no sample is copied.
    std::vector<const SamplePoint*> points;
    for (const SamplePoint& point : samples.points)
        if (is(point))
            points.push_back(&point);
    if (points.empty())
        return {};
    std::string note = std::to_string(points.size()) + " of the 64 ";
    note += points.size() == 1 ? one : many;
    note += ": ";
    for (std::size_t k = 0; k < points.size() && k < Listed; ++k)
        note += (k == 0 ? "" : "; ") + text(*points[k]);
    // With 10 points, 8 are named and " and 2 more" follows.
    if (points.size() > Listed) {
        // One format string: the words stay whole in the program, as a spelling check reads them.
        char more[32];
        std::snprintf(more, sizeof more, " and %zu more", points.size() - Listed);
        note += more;
    }
    return note;
}

std::string outsideNote(const TextureSamples& samples) {
    const auto beyond = std::count_if(samples.points.begin(), samples.points.end(),
                                      [](const SamplePoint& point) { return !point.inImage; });
    if (beyond == 0)
        return {};
    // 8 * 7 = 56 is the last coordinate read, so 57 pixels a side are enough.
    constexpr int Last = SampleSpacing * (TextureSize - 1);
    char note[320];
    std::snprintf(note, sizeof note,
                  "The image is %d \u00D7 %d pixels, and %d of the 64 sample points lie beyond it "
                  "and code 0: the texture is read from every eighth pixel, (0,0) to (%d,%d), of "
                  "an image at least %d \u00D7 %d",
                  samples.imageWidth, samples.imageHeight, static_cast<int>(beyond), Last, Last,
                  Last + 1, Last + 1);
    return note;
}

} // namespace

std::string samplePointText(const SamplePoint& point) {
    if (!point.inImage) {
        char text[64];
        std::snprintf(text, sizeof text, "(%d,%d) beyond the image, code 0", point.x, point.y);
        return text;
    }
    std::string text = placeText(point) + ", code " + std::to_string(point.code);
    if (point.code == 0)
        text += ", nearest " + colourText(CodedColours[nearestCode(point.colour) - 1].colour);
    if (point.alpha != 255)
        text += ", alpha " + std::to_string(point.alpha);
    if (point.blockMixed)
        text += ", block mixed";
    return text;
}

std::vector<std::string> textureNotes(const TextureSamples& samples) {
    // Points beyond the image also code 0, but outsideNote reports those, so they are left out
    // here.
    const std::string offTarget = pointList(
        samples, "texels is none of the five target colours and codes 0",
        "texels are none of the five target colours and code 0",
        [](const SamplePoint& point) { return point.inImage && point.code == 0; },
        [](const SamplePoint& point) {
            return placeText(point) + ", nearest " +
                   colourText(CodedColours[nearestCode(point.colour) - 1].colour);
        });
    const std::string notOpaque = pointList(
        samples, "sample points is not opaque, and its alpha is dropped",
        "sample points are not opaque, and their alpha is dropped",
        [](const SamplePoint& point) { return point.alpha != 255; },
        [](const SamplePoint& point) {
            return placeText(point) + " at alpha " + std::to_string(point.alpha);
        });
    std::vector<std::string> notes{outsideNote(samples), formatNote(samples), blocksNote(samples),
                                   offTarget, notOpaque};
    // Each helper returns an empty string when it has nothing to say; these are dropped so that
    // the list holds only real sentences.
    std::erase(notes, std::string());
    return notes;
}

void writePixelPairFile(const ColourCodes& codes, const std::filesystem::path& file) {
    const auto code = [&codes](int t) { return texel(codes, t); };
    // Left uninitialised, as the loops below set every byte. The 64 x 64 pattern of pairs repeats
    // twice down and four times across: row 65, column 130 pairs texels 1 and 2, and codes 2 and 5
    // there give 2 * 8 + 5 = 21.
    std::array<std::uint8_t, PixelPairRows * PixelPairCols> bytes;
    for (int k = 0; k < PixelPairRows; ++k)
        for (int l = 0; l < PixelPairCols; ++l)
            bytes[k * PixelPairCols + l] =
                static_cast<std::uint8_t>(code(k % 64) * 8 + code(l % 64));
    ByteSink sink(file);
    sink.put(bytes);
    sink.close();
}
