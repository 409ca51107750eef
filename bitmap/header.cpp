/*
 * Turns the start of a bitmap file into a checked Header, then uses that Header to read the colour
 * table and to size the kept pixel rows. readHeader works from signature to header size, fields,
 * limits and masks, and later steps lean on earlier ones, so their order matters. readColourTable
 * and allocateImage check none of this again: their subtraction, shift and narrowing to int hold
 * only for a Header that readHeader has returned.
 */
#include "header.h"

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

namespace bmp {

namespace {

bool knownHeaderSize(std::uint32_t size) {
    return size == 12 || size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// A core header knows no compression and no 16 or 32 bits a pixel.
bool knownDepth(unsigned bits, bool core) {
    if (bits == 1 || bits == 4 || bits == 8 || bits == 24)
        return true;
    return !core && (bits == 16 || bits == 32);
}

// Contiguous, non-empty, within the pixel's bits, and no two sharing a bit.
bool validMasks(const std::array<std::uint32_t, 3>& masks, unsigned bitCount) {
    // 64 bits wide because a 32-bit pixel needs 1 << 32, which a 32-bit value cannot hold.
    const std::uint64_t limit = std::uint64_t{1} << bitCount;
    for (const std::uint32_t mask : masks) {
        if (mask == 0 || mask >= limit)
            return false;
        // With its trailing zeros shifted out, a contiguous mask is all ones, so adding 1 shares
        // no bit with it: 0x03E0 gives 0x1F, and 0x1F & 0x20 is 0. A mask with a gap fails: 0x0500
        // gives 5, and 5 & 6 is 4. Zero is refused above, before its zeros are counted.
        const std::uint64_t run = mask >> std::countr_zero(mask);
        if ((run & (run + 1)) != 0)
            return false;
    }
    return (masks[0] & masks[1]) == 0 && (masks[0] & masks[2]) == 0 && (masks[1] & masks[2]) == 0;
}

std::array<std::uint32_t, 3> readMasks(Source& source, const Header& h, const std::uint8_t* info) {
    // Without BitFields the masks are fixed: 5-5-5 at 16 bits, a byte a channel otherwise. Depths
    // of 8 bits or fewer get the latter too, though their pixels are table indices.
    if (h.compression != BitFields)
        return h.bitCount == 16 ? std::array<std::uint32_t, 3>{0x7C00, 0x03E0, 0x001F}
                                : std::array<std::uint32_t, 3>{0xFF0000, 0x00FF00, 0x0000FF};
    // After a 40-byte header the three masks follow it; the longer headers hold them.
    const std::vector<std::uint8_t> after =
        h.masksAfterHeader() ? source.readExactly(FileHeaderSize + 40, 12, why::MasksCut)
                             : std::vector<std::uint8_t>();
    // Offset 40 lies inside `info` only for headers of 52 bytes or more. A core header never gets
    // here, since its compression stays Rgb.
    const std::uint8_t* m = h.masksAfterHeader() ? after.data() : info + 40;
    return {le32(m), le32(m + 4), le32(m + 8)};
}

bool compressionFitsDepth(const Header& h) {
    switch (h.compression) {
    case Rle8:
        return h.bitCount == 8;
    case Rle4:
        return h.bitCount == 4;
    case BitFields:
        return h.bitCount == 16 || h.bitCount == 32;
    default:
        return true;
    }
}

void checkSize(const Header& h) {
    if (h.width <= 0 || h.height == 0)
        refuse(why::Size);
    if (h.topDown() && h.isRle())
        refuse(why::TopDownRle);
    // The height is held in 64 bits, so even -2147483648 can be negated.
    const std::int64_t rows = h.height < 0 ? -h.height : h.height;
    if (h.width > MaxBitmapSide || rows > MaxBitmapSide)
        throw BitmapError("Bitmap image is too large (" + std::to_string(h.width) + " \u00D7 " +
                          std::to_string(rows) + ")");
}

// The file header and the start of the info header: its signature first, so that a file of
// another format is named as such rather than as cut short.
std::vector<std::uint8_t> readStart(Source& source) {
    std::vector<std::uint8_t> start(FileHeaderSize + 4);
    const std::size_t got = source.readAt(0, start.data(), start.size());
    // Two bytes are enough to judge the signature; a shorter file is refused as cut short instead.
    if (got >= 2 && (start[0] != 'B' || start[1] != 'M'))
        refuse(why::Magic);
    if (got < start.size())
        refuse(why::HeaderCut);
    return start;
}

void readInfoFields(Header& h, const std::vector<std::uint8_t>& info) {
    // A core header's sizes are unsigned 16-bit, so its image is never top-down; compression and
    // coloursUsed keep their defaults of 0.
    if (h.core()) {
        h.width = le16(&info[4]);
        h.height = le16(&info[6]);
        h.planes = le16(&info[8]);
        h.bitCount = le16(&info[10]);
        return;
    }
    // The cast to a signed type comes before widening: 0xFFFFFFFF becomes -1, not 4294967295,
    // which is how a top-down height is recognised.
    h.width = static_cast<std::int32_t>(le32(&info[4]));
    h.height = static_cast<std::int32_t>(le32(&info[8]));
    h.planes = le16(&info[12]);
    h.bitCount = le16(&info[14]);
    h.compression = le32(&info[16]);
    h.coloursUsed = le32(&info[32]);
}

} // namespace

Header readHeader(Source& source) {
    const std::vector<std::uint8_t> start = readStart(source);
    Header h;
    h.pixelOffset = le32(&start[10]);
    h.size = le32(&start[14]);
    // Checked before the read below, so a file cannot ask for more than 124 bytes of header.
    if (!knownHeaderSize(h.size))
        refuse(why::HeaderSize);
    const std::vector<std::uint8_t> info =
        source.readExactly(FileHeaderSize, h.size, why::HeaderCut);
    readInfoFields(h, info);
    if (h.planes != 1)
        refuse(why::Planes);
    if (!knownDepth(h.bitCount, h.core()))
        refuse(why::Depth);
    if (h.compression > BitFields)
        refuse(why::Compression);
    if (!compressionFitsDepth(h))
        refuse(why::CompressionDepth);
    checkSize(h);
    h.masks = readMasks(source, h, info.data());
    if (h.bitCount >= 16 && h.bitCount != 24 && !validMasks(h.masks, h.bitCount))
        refuse(why::Masks);
    // Keeps the unsigned subtraction in readColourTable from wrapping round.
    if (h.pixelOffset < h.headersEnd())
        refuse(why::PixelOffset);
    return h;
}

std::array<Rgb32, 256> readColourTable(Source& source, const Header& h) {
    std::array<Rgb32, 256> table;
    table.fill(Black);
    if (h.bitCount > 8)
        return table;
    const std::uint32_t capacity = 1u << h.bitCount;
    const std::uint32_t declared =
        h.coloursUsed == 0 ? capacity : std::min(h.coloursUsed, capacity);
    const std::size_t entrySize = h.core() ? 3 : 4;
    // Whole entries only. With a 40-byte header and no masks the table starts at 54, so a pixel
    // offset of 1078 leaves room for 1024 / 4 = 256 entries, and 1076 for 255.
    const std::uint64_t room = (h.pixelOffset - h.headersEnd()) / entrySize;
    const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(declared, room));
    const std::vector<std::uint8_t> bytes =
        source.readExactly(h.headersEnd(), count * entrySize, why::TableCut);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* e = &bytes[i * entrySize];
        // Entries are stored blue, green, red; the fourth byte, where there is one, is ignored.
        table[i] = Black | static_cast<Rgb32>(e[2]) << 16 | static_cast<Rgb32>(e[1]) << 8 | e[0];
    }
    return table;
}

Bitmap allocateImage(const Header& h, KeptArea kept) {
    Bitmap image;
    image.kept = kept;
    image.width = h.columns();
    image.height = h.rows();
    image.layout = h.bitCount <= 8 ? Bitmap::Layout::Indexed8 : Bitmap::Layout::Bgr24;
    image.format.bitsPerPixel = static_cast<int>(h.bitCount);
    // Indexed images and 24-bit ones keep the default of 8 bits a channel; at 16 and 32 bits the
    // mask's set bits are counted, so 0x7C00 gives 5.
    if (h.bitCount <= 8)
        image.format.kind = PixelFormat::Kind::Indexed;
    else if (h.bitCount != 24)
        for (int c = 0; c < 3; ++c)
            image.format.channelBits[c] = std::popcount(h.masks[c]);
    const std::size_t bytesPerPixel = image.layout == Bitmap::Layout::Indexed8 ? 1 : 3;
    // Rounds up to a multiple of 4: 5 pixels of 3 bytes are 15, stored in 16.
    image.stride =
        (bytesPerPixel * static_cast<std::size_t>(image.keptWidth()) + 3) & ~std::size_t{3};
    image.bytes = unsetBytes(image.stride * static_cast<std::size_t>(image.keptHeight()));
    return image;
}

} // namespace bmp
