#pragma once
// A bitmap's headers as the reader takes them: the file header, the info header of any known
// size, the colour masks and the colour table, each checked against the rules the file must
// keep. Little-endian fields, read byte by byte, so the reader is the same on every byte order.

#include "source.h"

#include <array>
#include <cstdint>

namespace bmp {

constexpr std::size_t FileHeaderSize = 14;
constexpr Rgb32 Black = 0xFF000000;

enum Compression : std::uint32_t { Rgb = 0, Rle8 = 1, Rle4 = 2, BitFields = 3 };

inline std::uint32_t le16(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8;
}
inline std::uint32_t le32(const std::uint8_t* p) {
    return le16(p) | le16(p + 2) << 16;
}

struct Header {
    std::uint32_t pixelOffset = 0;
    std::uint32_t size = 0; // of the info header
    std::int64_t width = 0, height = 0;
    unsigned planes = 1;
    unsigned bitCount = 0;
    std::uint32_t compression = Rgb;
    std::uint32_t coloursUsed = 0;
    std::array<std::uint32_t, 3> masks{}; // red, green, blue

    bool topDown() const { return height < 0; }
    int rows() const { return static_cast<int>(height < 0 ? -height : height); }
    int columns() const { return static_cast<int>(width); }
    bool isRle() const { return compression == Rle8 || compression == Rle4; }
    bool core() const { return size == 12; }
    bool masksAfterHeader() const { return compression == BitFields && size == 40; }
    // Where the colour table starts: after the headers and the masks that follow them.
    std::uint64_t headersEnd() const {
        return FileHeaderSize + size + (masksAfterHeader() ? 12 : 0);
    }
};

// The headers and masks, checked; the first rule broken refuses the file.
Header readHeader(Source& source);

// The declared entries (0: 2^bits; never more than 2^bits), as many of them as lie before the
// pixel data: the same rule at every image size. Indices past what was read stay black.
std::array<Rgb32, 256> readColourTable(Source& source, const Header& h);

// The image with the rows of its kept corner allocated: indices for up to 8 bits a pixel,
// blue-green-red above.
Bitmap allocateImage(const Header& h, KeptArea kept);

inline std::uint8_t* rowOf(Bitmap& image, int y) {
    return image.bytes.get() + static_cast<std::size_t>(y) * image.stride;
}

} // namespace bmp
