// The GIF writer's own LZW coder: byte for byte what giflib codes from the same pixels, for every
// colour map size, through code widths growing and the table cleared when full, and block
// boundaries.
#include "gif_lzw.h"
#include "preview_decoder.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <span>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

enum class Pattern { Flat, Noise, Stripes, Ramp };

std::vector<std::uint8_t> pixelsOf(Pattern pattern, int width, int height, int mapSize,
                                   unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        unsigned value = 0;
        switch (pattern) {
        case Pattern::Flat:
            value = mapSize - 1;
            break;
        case Pattern::Noise:
            value = random();
            break;
        case Pattern::Stripes:
            value = static_cast<unsigned>(i / 7 + i / static_cast<std::size_t>(width));
            break;
        case Pattern::Ramp:
            value = static_cast<unsigned>(i * i / 97);
            break;
        }
        pixels[i] = static_cast<std::uint8_t>(value % static_cast<unsigned>(mapSize));
    }
    return pixels;
}

} // namespace

TEST(GifLzw, TheBytesGiflibCodes) {
    const struct {
        Pattern pattern;
        int width, height;
    } images[] = {
        {Pattern::Flat, 1, 1},         {Pattern::Noise, 1, 1},      {Pattern::Flat, 1280, 520},
        {Pattern::Noise, 640, 260},    {Pattern::Noise, 1280, 520}, {Pattern::Stripes, 160, 65},
        {Pattern::Stripes, 1280, 520}, {Pattern::Ramp, 480, 195},   {Pattern::Noise, 17, 3},
    };
    LzwTable table; // kept from image to image, as a coder keeps it
    unsigned seed = 1;
    for (const int bits : {1, 2, 3, 4, 5, 6, 7, 8})
        for (const auto& image : images) {
            const int mapSize = 1 << bits;
            SCOPED_TRACE(std::to_string(mapSize) + " colours, " + std::to_string(image.width) +
                         " x " + std::to_string(image.height) + ", pattern " +
                         std::to_string(static_cast<int>(image.pattern)));
            const std::vector<std::uint8_t> pixels =
                pixelsOf(image.pattern, image.width, image.height, mapSize, seed++);
            std::vector<std::uint8_t> own{0xAB}; // appended after what is there
            LzwCoder coder(own, bits, table);
            coder.add({}); // nothing yet: the string starts at the first pixel
            // In pieces of every length a row may have, the last one shorter.
            const std::size_t piece = static_cast<std::size_t>(image.width) + seed % 5;
            for (std::size_t at = 0; at < pixels.size(); at += piece)
                coder.add(std::span(pixels).subspan(at, std::min(piece, pixels.size() - at)));
            coder.finish();
            const std::vector<std::uint8_t> giflib =
                giflibImageData(pixels, image.width, image.height, mapSize);
            ASSERT_EQ(own.front(), 0xAB);
            ASSERT_EQ(own.size() - 1, giflib.size());
            EXPECT_TRUE(std::equal(giflib.begin(), giflib.end(), own.begin() + 1));
        }
}
