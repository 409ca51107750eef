#include "texture_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int Block = SampleSpacing; // a texel block's side, in pixels
constexpr int Reach = Block * TextureSize;
constexpr std::size_t Listed = 8;     // blocks named before "and N more"
constexpr std::int64_t Drift = 8 * 8; // squared distance from a target colour: a few steps off

// A drawing shifted by up to 4 pixels lies wholly in the corner the reader keeps.
static_assert(Reach + Block <= KeptWidth && Reach + Block <= KeptHeight);

// Whether the pixels of the block from (left, top), a pixel of the kept corner, are one colour, as
// far as the corner reaches.
bool oneColour(const Bitmap& image, int left, int top) {
    const int right = std::min(left + Block, image.keptWidth());
    const int bottom = std::min(top + Block, image.keptHeight());
    const Rgb32 first = image.at(left, top);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (image.at(x, y) != first)
                return false;
    return true;
}

int coloursIn(const Bitmap& image, int left, int top) {
    std::vector<Rgb32> seen;
    const int right = std::min(left + Block, image.keptWidth());
    const int bottom = std::min(top + Block, image.keptHeight());
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (std::find(seen.begin(), seen.end(), image.at(x, y)) == seen.end())
                seen.push_back(image.at(x, y));
    return static_cast<int>(seen.size());
}

// Whether the 8 x 8 blocks whose grid starts at (left, top) are each one colour, and not all of
// one colour together: a drawing, not an empty ground.
bool drawingOnGrid(const Bitmap& image, int left, int top) {
    const Rgb32 firstColour = image.at(left, top);
    bool twoColours = false;
    for (int y = top; y < image.keptHeight() && y < top + Reach; y += Block)
        for (int x = left; x < image.keptWidth() && x < left + Reach; x += Block) {
            if (!oneColour(image, x, y))
                return false;
            twoColours = twoColours || image.at(x, y) != firstColour;
        }
    return twoColours;
}

// The nearest shift (dx, dy), each -3..4, at which the blocks are each one colour; false where
// there is none. The shifted grid's first block starts at (dx mod 8, dy mod 8), which an image
// of a few pixels may not reach.
bool findShift(const Bitmap& image, int& dx, int& dy) {
    for (int distance = 1; distance <= 8; ++distance)
        for (int y = -3; y <= 4; ++y)
            for (int x = -3; x <= 4; ++x) {
                const int left = (x + Block) % Block, top = (y + Block) % Block;
                if (std::abs(x) + std::abs(y) == distance && left < image.keptWidth() &&
                    top < image.keptHeight() && drawingOnGrid(image, left, top)) {
                    dx = x;
                    dy = y;
                    return true;
                }
            }
    return false;
}

// Whether `colour` lies between two target colours, near the line from one to the other, as the
// edge pixels of anti-aliasing and soft brushes do. Integers, so that it is exact everywhere.
bool betweenTargets(TColor colour) {
    constexpr std::int64_t Tolerance = 24 * 24; // squared distance from the line
    const auto channels = [](TColor c) {
        return std::array<std::int64_t, 3>{redOf(c), greenOf(c), blueOf(c)};
    };
    const auto c = channels(colour);
    for (std::size_t p = 0; p < CodedColours.size(); ++p)
        for (std::size_t q = p + 1; q < CodedColours.size(); ++q) {
            const auto a = channels(CodedColours[p].colour), b = channels(CodedColours[q].colour);
            std::int64_t dd = 0, de = 0, ee = 0;
            for (int k = 0; k < 3; ++k) {
                const std::int64_t d = b[k] - a[k], e = c[k] - a[k];
                dd += d * d;
                de += d * e;
                ee += e * e;
            }
            if (de > 0 && de < dd && ee * dd - de * de <= Tolerance * dd)
                return true;
        }
    return false;
}

// The squared distance from `colour` to the target colour nearest it.
std::int64_t driftFromTargets(TColor colour) {
    std::int64_t nearest = 3 * 255 * 255;
    for (const CodedColour& coded : CodedColours) {
        const std::int64_t r = redOf(colour) - redOf(coded.colour),
                           g = greenOf(colour) - greenOf(coded.colour),
                           b = blueOf(colour) - blueOf(coded.colour);
        nearest = std::min(nearest, r * r + g * g + b * b);
    }
    return nearest;
}

// Whether the mixed blocks show soft edges: at least one pixel between two target colours, and
// every pixel that is no target colour so. A pixel a few steps off a target colour, as colour
// management makes, tells nothing either way.

bool softEdges(const Bitmap& image, const TextureSamples& samples) {
    bool between = false;
    Rgb32 lastBetween = 0; // an edge is mostly runs of one colour: each looked at once a run
    for (const SamplePoint& point : samples.points) {
        if (!point.blockMixed)
            continue;
        const int right = std::min(point.x + Block, image.keptWidth());
        const int bottom = std::min(point.y + Block, image.keptHeight());
        for (int y = point.y; y < bottom; ++y)
            for (int x = point.x; x < right; ++x) {
                const Rgb32 pixel = image.at(x, y);
                if ((between && pixel == lastBetween) ||
                    driftFromTargets(tcolorFromRgb32(pixel)) <= Drift)
                    continue;
                if (!betweenTargets(tcolorFromRgb32(pixel)))
                    return false;
                between = true;
                lastBetween = pixel;
            }
    }
    return between;
}

BlockCause causeOf(const Bitmap& image, TextureSamples& samples) {
    BlockCheck& blocks = samples.blocks;
    if (blocks.mixed == 1 && samples.points[0].blockMixed && coloursIn(image, 0, 0) >= 3)
        return BlockCause::OnePixelATexel;
    if (findShift(image, blocks.dx, blocks.dy))
        return BlockCause::Shifted;
    if (softEdges(image, samples))
        return BlockCause::SoftEdges;
    return BlockCause::None;
}

std::string bitsText(int bits) {
    return std::to_string(bits) + (bits == 1 ? " bit" : " bits");
}

// "#AA0055, #AA5555 and #FFAAAA": the target colours `format` cannot hold.
std::string coloursNotHeld(const PixelFormat& format) {
    std::vector<std::string> names;
    for (const CodedColour& coded : CodedColours)
        if (!formatHolds(format, coded.colour))
            names.push_back(colourText(coded.colour));
    std::string text;
    for (std::size_t k = 0; k < names.size(); ++k)
        text += (k == 0 ? "" : k + 1 == names.size() ? " and " : ", ") + names[k];
    return text;
}

// A colour table of fewer than five entries cannot hold the five colours, whatever they are.
bool tooFewEntries(const PixelFormat& format) {
    return format.kind == PixelFormat::Kind::Indexed && format.bitsPerPixel < 3;
}

bool holdsTheTargetColours(const PixelFormat& format) {
    return !tooFewEntries(format) && std::all_of(CodedColours.begin(), CodedColours.end(),
                                                 [&format](const CodedColour& coded) {
                                                     return formatHolds(format, coded.colour);
                                                 });
}

} // namespace

void checkTextureBlocks(const Bitmap& credits, TextureSamples& samples) {
    samples.blocks = {};
    for (SamplePoint& point : samples.points) {
        point.blockMixed = point.inImage && !oneColour(credits, point.x, point.y);
        samples.blocks.mixed += point.blockMixed ? 1 : 0;
    }
    if (samples.blocks.mixed > 0)
        samples.blocks.cause = causeOf(credits, samples);
}

bool channelHolds(int bits, std::uint8_t value) {
    if (bits >= 8)
        return true;
    for (std::uint32_t stored = 0; stored < (1U << bits); ++stored) {
        std::uint32_t wide = 0;
        for (int filled = 0; filled < 8; filled += bits)
            wide = wide << bits | stored;
        if ((wide >> ((8 + bits - 1) / bits * bits - 8)) == value)
            return true;
    }
    return false;
}

bool formatHolds(const PixelFormat& format, TColor colour) {
    const std::array<std::uint8_t, 3> channels{redOf(colour), greenOf(colour), blueOf(colour)};
    if (format.kind == PixelFormat::Kind::Indexed)
        return true; // the colour table's entries are 8-bit colours
    if (format.kind == PixelFormat::Kind::Grey && colour != (colour & 0xFF) * 0x010101)
        return false; // a grey level alone: the three channels alike
    for (int k = 0; k < 3; ++k)
        if (!channelHolds(format.channelBits[k], channels[k]))
            return false;
    return true;
}

bool formatLimitsTexture(const TextureSamples& samples) {
    const bool codeZero =
        std::any_of(samples.points.begin(), samples.points.end(),
                    [](const SamplePoint& p) { return p.inImage && p.code == 0; });
    return codeZero && !holdsTheTargetColours(samples.format);
}

std::string formatNote(const TextureSamples& samples) {
    if (!formatLimitsTexture(samples))
        return {};
    const PixelFormat& format = samples.format;
    const std::string bits = bitsText(format.bitsPerPixel);
    if (tooFewEntries(format))
        return "The image has " + bits + " a pixel, at most " +
               std::to_string(1 << format.bitsPerPixel) +
               " colours, which cannot hold the five target colours: save it at 24 bits or "
               "indexed at 4 or 8 bits";
    const std::string notHeld = coloursNotHeld(format);
    if (format.kind == PixelFormat::Kind::Grey)
        return "The image is grey, " + bits + " a pixel, which cannot hold " + notHeld +
               ": save it at 24 bits or indexed";
    char channels[32];
    std::snprintf(channels, sizeof channels, " (%d-%d-%d)", format.channelBits[0],
                  format.channelBits[1], format.channelBits[2]);
    return "The image has " + bits + " a pixel" + channels + ", which cannot hold " + notHeld +
           " exactly: save it at 24 bits or indexed";
}

std::string blocksNote(const TextureSamples& samples) {
    const BlockCheck& blocks = samples.blocks;
    if (blocks.mixed == 0)
        return {};
    const bool one = blocks.mixed == 1;
    std::string note = std::to_string(blocks.mixed) +
                       (one ? " of the 64 texel blocks is not one colour, though only its "
                              "top-left pixel is read: "
                            : " of the 64 texel blocks are not one colour, though only the "
                              "top-left pixel of each is read: ");
    std::size_t named = 0;
    for (const SamplePoint& point : samples.points) {
        if (!point.blockMixed || named == Listed)
            continue;
        char place[32];
        std::snprintf(place, sizeof place, "%s(%d,%d)", named == 0 ? "" : ", ", point.x, point.y);
        note += place;
        ++named;
    }
    if (static_cast<std::size_t>(blocks.mixed) > Listed) {
        char more[32];
        std::snprintf(more, sizeof more, " and %zu more",
                      static_cast<std::size_t>(blocks.mixed) - Listed);
        note += more;
    }
    if (blocks.cause == BlockCause::OnePixelATexel)
        note += "; it holds the texture drawn one pixel a texel: draw each texel as a block of "
                "8 \u00D7 8 pixels, as scaling the drawing by 8 with no interpolation does";
    if (blocks.cause == BlockCause::Shifted) {
        char shift[160];
        std::snprintf(shift, sizeof shift,
                      "; the whole drawing lies shifted by (%d,%d): move it by (%d,%d), so that "
                      "each block starts at its sample point",
                      blocks.dx, blocks.dy, -blocks.dx, -blocks.dy);
        note += shift;
    }
    if (blocks.cause == BlockCause::SoftEdges)
        note += std::string(one ? "; its" : "; their") +
                " edges are soft, in colours between two target colours, as anti-aliasing or a "
                "soft brush draws them: draw with a hard-edged pencil, anti-aliasing off";
    return note;
}

std::string textureCause(const TextureSamples& samples) {
    if (std::any_of(samples.points.begin(), samples.points.end(),
                    [](const SamplePoint& p) { return !p.inImage; }))
        return "image too small";
    if (formatLimitsTexture(samples) && samples.format.kind == PixelFormat::Kind::Grey)
        return "grey file";
    if (formatLimitsTexture(samples)) {
        char cause[32];
        std::snprintf(cause, sizeof cause, "%d-bit file", samples.format.bitsPerPixel);
        return cause;
    }
    if (samples.blocks.mixed > 0)
        return "blocks mixed";
    return {};
}
