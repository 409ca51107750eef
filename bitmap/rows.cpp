#include "rows.h"

#include <array>
#include <bit>
#include <cstring>
#include <vector>

namespace bmp {

namespace {

// One colour channel of a 16- or 32-bit pixel, widened to 8 bits by repeating its bits.
struct Channel {
    int shift = 0, bits = 0;

    static Channel fromMask(std::uint32_t mask) {
        return {std::countr_zero(mask), std::popcount(mask)};
    }
    std::uint32_t widen(std::uint32_t pixel) const {
        const std::uint32_t value =
            static_cast<std::uint32_t>((pixel >> shift) & ((std::uint64_t{1} << bits) - 1));
        if (bits >= 8)
            return value >> (bits - 8);
        std::uint32_t wide = 0;
        for (int filled = 0; filled < 8; filled += bits)
            wide = wide << bits | value;
        return wide >> ((8 + bits - 1) / bits * bits - 8);
    }
};

void putBgr(std::uint8_t* out, std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    out[0] = static_cast<std::uint8_t>(blue);
    out[1] = static_cast<std::uint8_t>(green);
    out[2] = static_cast<std::uint8_t>(red);
}

// 4-bit indices to one a byte, high nibble first. Eight at a time: the four bytes that hold them
// are spread to a byte pair each, the high nibble to the pair's first byte.
void unpackNibbles(const std::uint8_t* row, std::uint8_t* out, int width) {
    int x = 0;
    for (; x + 8 <= width; x += 8, row += 4, out += 8) {
        std::uint64_t spread = le32(row);
        spread = (spread | spread << 16) & 0x0000FFFF0000FFFFull;
        spread = (spread | spread << 8) & 0x00FF00FF00FF00FFull;
        const std::uint64_t pairs =
            (spread >> 4 & 0x000F000F000F000Full) | (spread & 0x000F000F000F000Full) << 8;
        if constexpr (std::endian::native == std::endian::little)
            std::memcpy(out, &pairs, 8);
        else
            for (int b = 0; b < 8; ++b)
                out[b] = static_cast<std::uint8_t>(pairs >> (8 * b));
    }
    for (int i = 0; x < width; ++x, ++i)
        out[i] = static_cast<std::uint8_t>(i % 2 == 0 ? row[i / 2] >> 4 : row[i / 2] & 0x0F);
}

// One stored row of 1, 4, 16 or 32 bits a pixel into the image's layout.
class RowDecoder {
public:
    // Decodes the first `width` pixels of each row.
    RowDecoder(const Header& h, int width)
        : bitCount_(h.bitCount),
          width_(width), channels_{Channel::fromMask(h.masks[0]), Channel::fromMask(h.masks[1]),
                                   Channel::fromMask(h.masks[2])} {}

    void decode(const std::uint8_t* row, std::uint8_t* out) const {
        const int width = width_;
        if (bitCount_ == 16 || bitCount_ == 32) {
            const unsigned bytes = bitCount_ / 8;
            for (int x = 0; x < width; ++x, row += bytes, out += 3) {
                const std::uint32_t pixel = bytes == 2 ? le16(row) : le32(row);
                putBgr(out, channels_[0].widen(pixel), channels_[1].widen(pixel),
                       channels_[2].widen(pixel));
            }
            return;
        }
        // 1 or 4 bits an index, the leftmost pixel in the high bits
        if (bitCount_ == 4) {
            unpackNibbles(row, out, width);
            return;
        }
        for (int x = 0; x < width; ++x)
            out[x] = static_cast<std::uint8_t>(row[x / 8] >> (7 - x % 8) & 1);
    }

private:
    unsigned bitCount_;
    int width_;
    std::array<Channel, 3> channels_;
};

void reverseRows(Bitmap& image) {
    std::vector<std::uint8_t> spare(image.stride);
    for (int top = 0, bottom = image.keptHeight() - 1; top < bottom; ++top, --bottom) {
        std::memcpy(spare.data(), rowOf(image, top), image.stride);
        std::memcpy(rowOf(image, top), rowOf(image, bottom), image.stride);
        std::memcpy(rowOf(image, bottom), spare.data(), image.stride);
    }
}

} // namespace

// Only the rows of the kept corner are read: stored bottom-up they are the file's last ones, so
// the rows between the pixel data's start and them are passed over unread.
Bitmap decodeRows(Source& source, const Header& h, KeptArea area) {
    const std::uint64_t stride = (static_cast<std::uint64_t>(h.width) * h.bitCount + 31) / 32 * 4;
    const std::uint64_t size = stride * static_cast<std::uint64_t>(h.rows());
    if (h.pixelOffset + size > source.size())
        refuse(why::RowsCut);
    Bitmap image = allocateImage(h, area);
    const int kept = image.keptHeight();
    const std::uint64_t first = h.topDown() ? 0 : static_cast<std::uint64_t>(h.rows() - kept);
    const std::uint64_t begin = h.pixelOffset + first * stride;
    if (stride == image.stride && (h.bitCount == 8 || h.bitCount == 24)) {
        // Stored as the image keeps it: one read, then the rows put top first.
        const std::uint64_t keptSize = stride * static_cast<std::uint64_t>(kept);
        if (source.readAt(begin, image.bytes.get(), static_cast<std::size_t>(keptSize)) != keptSize)
            refuse(why::Shrank);
        if (!h.topDown())
            reverseRows(image);
        return image;
    }
    Stream stream(source, begin, begin + stride * static_cast<std::uint64_t>(kept));
    const int columns = image.keptWidth();
    const RowDecoder decoder(h, columns);
    const std::size_t used =
        (image.layout == Bitmap::Layout::Indexed8 ? 1 : 3) * static_cast<std::size_t>(columns);
    for (int stored = 0; stored < kept; ++stored) {
        const int y = h.topDown() ? stored : kept - 1 - stored;
        const std::uint8_t* row = stream.take(static_cast<std::size_t>(stride));
        if (!row)
            refuse(why::Shrank);
        std::uint8_t* out = rowOf(image, y);
        if (h.bitCount == 8 || h.bitCount == 24) // the kept columns as they are stored
            std::memcpy(out, row, used);
        else
            decoder.decode(row, out);
        std::memset(out + used, 0, image.stride - used); // the padding too is defined
    }
    return image;
}

} // namespace bmp
