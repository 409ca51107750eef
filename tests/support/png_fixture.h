#pragma once
// PNGs for the tests: every kind the reader takes, written by libpng, and files written chunk by
// chunk that hold what a PNG may (text, unknown chunks, a storm of empty ones) or declare what
// they do not hold (chunks of 2 GiB in a file of 44 bytes, sizes past the largest image).

#include "bmp_fixture.h"

#include <cstdint>
#include <png.h>
#include <string>
#include <vector>

namespace testing_support {

// `picture` as a PNG of `format` (libpng's simplified formats), written by libpng: 8-bit
// palette (with alpha: a tRNS chunk), grey, RGB or RGBA, or 16-bit grey or RGB with each channel v
// stored as v * 257; grey the picture's red. Formats with alpha give every pixel `alpha`, which the
// reader keeps aside.
Bytes pngOf(const Picture& picture, png_uint_32 format, std::uint8_t alpha = 0x40);

// `picture` as an 8-bit RGBA PNG, each pixel's alpha its own top byte, as a paint program saves a
// drawing with a pixel left partly transparent.
Bytes rgbaPngOf(const Picture& picture);

// One chunk: its length, type, data and checksum; `declared` where the length is to lie.
Bytes pngChunk(const char* type, const Bytes& data);
Bytes pngChunkDeclaring(const char* type, std::uint32_t declared, const Bytes& data);
// A grey image of `width` x `height`, every pixel 0x80, with `before` between its header and its
// pixels (where text and unknown chunks usually stand).
Bytes greyPng(std::uint32_t width, std::uint32_t height, const Bytes& before = {});

struct HostilePng {
    const char* name;
    Bytes bytes;
    std::string refusal; // what the reader says; empty: it reads the image
};
// A table of them, each small to keep but costly to a reader that believes it.
std::vector<HostilePng> hostilePngs();

} // namespace testing_support
