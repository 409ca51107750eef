/*
 * Builds bitmap files in memory, byte by byte, so that tests can feed a reader layouts that
 * ordinary image writers seldom produce. bmpOf encodes a picture through storedRows or rleRows,
 * and bmpFile puts the headers, masks and colour table in front of that data, all as directed by a
 * BmpLayout. Two catalogues rest on this: readableVariants lists layouts to be read, while
 * refusedBitmaps lists files to be turned down, each with its reason, many of them made by
 * damaging a good file with patched or cut.
 */
#include "bmp_fixture.h"

#include "support.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace testing_support {

namespace {

// Keeps the low 16 bits of the value and drops the rest, low byte first. bmpFile relies on this
// for the negative height of a top-down core header.
void put16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(Bytes& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Returns the first match, so black entries added as filler do not change the index of a black
// that the picture itself contains. A colour outside the table throws, as there is no index that
// could stand for it.
std::uint32_t indexOf(const std::vector<Rgb32>& table, Rgb32 colour) {
    const auto at = std::find(table.begin(), table.end(), colour);
    if (at == table.end())
        throw std::logic_error("colour missing from the table");
    return static_cast<std::uint32_t>(at - table.begin());
}

// An 8-bit channel stored in a mask: its top bits, as many as the mask holds.
std::uint32_t intoMask(std::uint32_t channel, std::uint32_t mask) {
    if (mask == 0)
        return 0;
    // For 0xAA and the mask 0x07E0, six bits starting at bit 5, the value is 0xAA >> 2 = 0x2A,
    // stored as 0x540. Masks wider than eight bits get zeros below the channel. An empty mask has
    // returned already: its countr_zero is 32, too far to shift a 32-bit value.
    const int bits = std::popcount(mask);
    const std::uint32_t value = bits >= 8 ? channel << (bits - 8) : channel >> (8 - bits);
    return value << std::countr_zero(mask);
}

std::array<std::uint32_t, 3> masksOf(const BmpLayout& layout) {
    // Masks in the layout count only with compression 3. Otherwise the format's fixed ones apply:
    // five bits a channel at 16 bits a pixel, one byte a channel at 32.
    if (layout.compression == 3)
        return layout.masks;
    return layout.bitCount == 16 ? std::array<std::uint32_t, 3>{0x7C00, 0x03E0, 0x001F}
                                 : std::array<std::uint32_t, 3>{0xFF0000, 0xFF00, 0xFF};
}

// Writes pixel x into a row that must start out zeroed, because indexed pixels are merged into
// their byte with OR.
void putPixel(Bytes& row, const BmpLayout& layout, int x, Rgb32 colour) {
    const std::uint32_t bits = layout.bitCount;
    if (bits <= 8) {
        const std::uint32_t index = indexOf(layout.table, colour);
        // The leftmost pixel takes the highest bits. At 4 bits a pixel, x = 0 gives a shift of 4
        // and x = 1 a shift of 0; at 8 bits the shift is always 0.
        const std::uint32_t shift = 8 - bits * (static_cast<std::uint32_t>(x) % (8 / bits) + 1);
        row[x * bits / 8] |= static_cast<std::uint8_t>(index << shift);
        return;
    }
    if (bits == 24) {
        // The low byte of the colour is blue, which the file stores first.
        row[3 * x] = static_cast<std::uint8_t>(colour);
        row[3 * x + 1] = static_cast<std::uint8_t>(colour >> 8);
        row[3 * x + 2] = static_cast<std::uint8_t>(colour >> 16);
        return;
    }
    const auto m = masksOf(layout);
    const std::uint32_t value = intoMask(colour >> 16 & 0xFF, m[0]) |
                                intoMask(colour >> 8 & 0xFF, m[1]) | intoMask(colour & 0xFF, m[2]);
    // Two or four bytes, low byte first. With the default masks the fourth byte of a 32-bit pixel
    // stays 0.
    for (std::uint32_t b = 0; b < bits / 8; ++b)
        row[x * bits / 8 + b] = static_cast<std::uint8_t>(value >> (8 * b));
}

void putRun(Bytes& out, unsigned count, std::uint32_t index, bool fourBits) {
    out.push_back(static_cast<std::uint8_t>(count));
    // A four-bit run alternates between the two halves of this byte, so both halves carry the
    // index: 5 becomes 0x55.
    out.push_back(static_cast<std::uint8_t>(fourBits ? (index << 4 | index) : index));
}

} // namespace

// Lays out file header, info header, masks, colour table and pixel data in that order. The pixel
// data is taken as it comes and not checked against the size or the depth, which lets
// refusedBitmaps pass in broken streams.
Bytes bmpFile(const BmpLayout& layout, int width, int height, const Bytes& pixelData) {
    // The 12-byte header has 16-bit sizes, no compression field and three-byte table entries.
    const bool core = layout.headerSize == 12;
    // A 40-byte header has no room for masks, so they follow it as 12 extra bytes. Longer headers
    // carry them inside, and writing them twice would shift the table.
    const bool masksAfter = layout.compression == 3 && layout.headerSize == 40;
    const std::uint32_t tableBytes =
        static_cast<std::uint32_t>(layout.table.size()) * (core ? 3 : 4);
    // With a 40-byte header, masks and no table this is 14 + 40 + 12 = 66; with eight colours and
    // no masks it is 14 + 40 + 32 = 86. It has to match what is really written below, since a
    // reader finds the pixels by it.
    const std::uint32_t offset = 14 + layout.headerSize + (masksAfter ? 12 : 0) + tableBytes;
    Bytes out{'B', 'M'};
    put32(out, offset + static_cast<std::uint32_t>(pixelData.size()));
    put32(out, 0);
    put32(out, offset);
    put32(out, layout.headerSize);
    // A top-down height is stored as its two's complement negative.
    const auto storedHeight = static_cast<std::uint32_t>(layout.topDown ? -height : height);
    if (core) {
        put16(out, static_cast<std::uint32_t>(width));
        put16(out, storedHeight);
        put16(out, 1);
        put16(out, layout.bitCount);
    } else {
        put32(out, static_cast<std::uint32_t>(width));
        put32(out, storedHeight);
        put16(out, 1);
        put16(out, layout.bitCount);
        put32(out, layout.compression);
        put32(out, static_cast<std::uint32_t>(pixelData.size()));
        put32(out, 2835);
        put32(out, 2835);
        put32(out, layout.coloursUsed);
        put32(out, 0);
        // Fills the header up to its stated size, four bytes at a time: the three masks first,
        // zeros after them. A 52-byte header ends right after the masks, and a 108-byte one gets
        // 17 fields here.
        for (std::uint32_t extra = 40; extra < layout.headerSize; extra += 4) {
            const std::size_t field = (extra - 40) / 4;
            put32(out, field < 3 ? layout.masks[field] : 0);
        }
    }
    if (masksAfter)
        for (std::uint32_t mask : layout.masks)
            put32(out, mask);
    // Entries are blue, green, red, followed by a zero byte except after a core header.
    for (Rgb32 colour : layout.table) {
        out.push_back(static_cast<std::uint8_t>(colour));
        out.push_back(static_cast<std::uint8_t>(colour >> 8));
        out.push_back(static_cast<std::uint8_t>(colour >> 16));
        if (!core)
            out.push_back(0);
    }
    out.insert(out.end(), pixelData.begin(), pixelData.end());
    return out;
}

Bytes storedRows(const Picture& picture, const BmpLayout& layout) {
    // Rounds the row up to whole 32-bit units: 20 pixels of 24 bits are 480 bits, 15 units, 60
    // bytes; 20 pixels of 1 bit still take 4 bytes.
    const std::size_t stride =
        (static_cast<std::size_t>(picture.width) * layout.bitCount + 31) / 32 * 4;
    Bytes data;
    for (int stored = 0; stored < picture.height; ++stored) {
        const int y = layout.topDown ? stored : picture.height - 1 - stored;
        // Starts at zero both for the padding and because putPixel merges indexed pixels into what
        // is there.
        Bytes row(stride, 0);
        for (int x = 0; x < picture.width; ++x)
            putPixel(row, layout, x, picture.at(x, y));
        data.insert(data.end(), row.begin(), row.end());
    }
    return data;
}

// Writes plain runs and the two end marks, with no absolute runs or deltas. Rows go from the
// bottom up whatever the layout says.
Bytes rleRows(const Picture& picture, const std::vector<Rgb32>& table, bool fourBits) {
    Bytes out;
    for (int y = picture.height - 1; y >= 0; --y) {
        for (int x = 0; x < picture.width;) {
            const std::uint32_t index = indexOf(table, picture.at(x, y));
            unsigned count = 1;
            // A run stops at the row's end, at another colour or at 254 pixels, which keeps the
            // count within its byte. A stretch of 300 equal pixels becomes runs of 254 and 46.
            while (x + static_cast<int>(count) < picture.width && count < 254 &&
                   indexOf(table, picture.at(x + static_cast<int>(count), y)) == index)
                ++count;
            putRun(out, count, index, fourBits);
            x += static_cast<int>(count);
        }
        out.insert(out.end(), {0, 0}); // end of line
    }
    out.insert(out.end(), {0, 1}); // end of bitmap
    return out;
}

// Compression 1 and 2 select run-length data, the latter with four-bit indices; everything else is
// stored as plain rows.
Bytes bmpOf(const Picture& picture, const BmpLayout& layout) {
    const bool rle = layout.compression == 1 || layout.compression == 2;
    return bmpFile(layout, picture.width, picture.height,
                   rle ? rleRows(picture, layout.table, layout.compression == 2)
                       : storedRows(picture, layout));
}

// Colours come in the order in which they first appear in the pixels. That order decides their
// index in the tables made by tableOf and whether monochromeOf turns them black or white.
std::vector<Rgb32> coloursOf(const Picture& picture) {
    std::vector<Rgb32> colours;
    for (Rgb32 p : picture.pixels)
        if (std::find(colours.begin(), colours.end(), p) == colours.end())
            colours.push_back(p);
    return colours;
}

// Colours with an even index become black and those with an odd index white, so the first and
// third colours found are black and the second is white. The list is taken from the original
// picture, and each pixel of the copy is looked up before it is overwritten.
Picture monochromeOf(const Picture& picture) {
    const std::vector<Rgb32> colours = coloursOf(picture);
    Picture mono = picture;
    for (Rgb32& p : mono.pixels)
        p = (std::find(colours.begin(), colours.end(), p) - colours.begin()) % 2 == 0 ? 0xFF000000
                                                                                      : 0xFFFFFFFF;
    return mono;
}

// One-bit variants have a table of just black and white, so a picture in other colours has to pass
// through here before bmpOf, or indexOf throws.
Picture BmpVariant::stored(const Picture& picture) const {
    return monochrome ? monochromeOf(picture) : picture;
}

namespace {

// The eight colours of the picture, then black up to `size` entries.
std::vector<Rgb32> tableOf(const Picture& picture, std::size_t size) {
    std::vector<Rgb32> table = coloursOf(picture);
    // resize also shortens: with a size below the number of colours the last ones are lost, and
    // encoding a pixel in one of them then throws.
    table.resize(size, 0xFF000000);
    return table;
}

std::array<std::uint32_t, 3> masks(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return {r, g, b};
}

// Overwrites a field, low byte first, in its own copy, so the caller's bytes stay good for the
// next case. 'M' | 'B' << 8 with size 2 makes the file begin with "MB". A field past the end
// throws, since otherwise a case could quietly test nothing.
Bytes patched(Bytes bytes, std::size_t offset, std::uint32_t value, int size = 4) {
    if (offset + static_cast<std::size_t>(size) > bytes.size())
        throw std::logic_error("patching past the end of a bitmap");
    for (int i = 0; i < size; ++i)
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return bytes;
}

// Meant for sizes below the current one; a larger size would append zeros.
Bytes cut(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

// Byte offsets from the start of the file, for headers of 40 bytes and more. The core header has
// narrower sizes, which puts its planes field at 22 instead of 26.
constexpr std::size_t PixelOffsetField = 10, HeaderSizeField = 14, WidthField = 18,
                      HeightField = 22, PlanesField = 26, BitCountField = 28, CompressionField = 30;

constexpr std::uint32_t Black = 0xFF000000, White = 0xFFFFFFFF;

} // namespace

// Each entry gives a name and a layout, and where needed the bits that each channel keeps, such as
// 5, 6, 5 for the masks 0xF800, 0x07E0, 0x001F, and a flag for black and white. The picture must
// have at most eight colours: tableOf(picture, 8) would drop a ninth, and encoding it would throw.
// Tables of 20 and 300 entries are longer than 4-bit and 8-bit indices can reach, yet they still
// push the pixel data further back.
std::vector<BmpVariant> readableVariants(const Picture& picture) {
    return {
        {"24-bit, bottom-up", {}},
        {"24-bit, top-down", {.topDown = true}},
        {"24-bit, core header", {.headerSize = 12}},
        {"24-bit, 52-byte header", {.headerSize = 52}},
        {"24-bit, 56-byte header", {.headerSize = 56}},
        {"24-bit, V4 header", {.headerSize = 108}},
        {"24-bit, V5 header", {.headerSize = 124}},
        {"8-bit, biClrUsed 8", {.bitCount = 8, .table = tableOf(picture, 8), .coloursUsed = 8}},
        {"8-bit, full table", {.bitCount = 8, .table = tableOf(picture, 256)}},
        {"8-bit, top-down", {.bitCount = 8, .topDown = true, .table = tableOf(picture, 256)}},
        {"8-bit, core header", {.headerSize = 12, .bitCount = 8, .table = tableOf(picture, 256)}},
        {"8-bit, V4 header", {.headerSize = 108, .bitCount = 8, .table = tableOf(picture, 256)}},
        {"8-bit, V5 header, biClrUsed 8",
         {.headerSize = 124, .bitCount = 8, .table = tableOf(picture, 8), .coloursUsed = 8}},
        {"8-bit, biClrUsed beyond 256",
         {.bitCount = 8, .table = tableOf(picture, 300), .coloursUsed = 300}},
        {"4-bit", {.bitCount = 4, .table = tableOf(picture, 16)}},
        {"4-bit, top-down", {.bitCount = 4, .topDown = true, .table = tableOf(picture, 16)}},
        {"4-bit, V4 header", {.headerSize = 108, .bitCount = 4, .table = tableOf(picture, 16)}},
        {"4-bit, table beyond 16 entries",
         {.bitCount = 4, .table = tableOf(picture, 20), .coloursUsed = 20}},
        {"1-bit", {.bitCount = 1, .table = {Black, White}}, {8, 8, 8}, true},
        {"1-bit, top-down",
         {.bitCount = 1, .topDown = true, .table = {Black, White}},
         {8, 8, 8},
         true},
        {"1-bit, core header",
         {.headerSize = 12, .bitCount = 1, .table = {Black, White}},
         {8, 8, 8},
         true},
        {"RLE8", {.bitCount = 8, .compression = 1, .table = tableOf(picture, 8), .coloursUsed = 8}},
        {"RLE4", {.bitCount = 4, .compression = 2, .table = tableOf(picture, 16)}},
        {"16-bit 5-5-5", {.bitCount = 16}, {5, 5, 5}},
        {"16-bit 5-5-5, top-down", {.bitCount = 16, .topDown = true}, {5, 5, 5}},
        {"16-bit 5-6-5 after a 40-byte header",
         {.bitCount = 16, .compression = 3, .masks = masks(0xF800, 0x07E0, 0x001F)},
         {5, 6, 5}},
        {"16-bit 4-4-4 in a 56-byte header",
         {.headerSize = 56, .bitCount = 16, .compression = 3, .masks = masks(0xF00, 0xF0, 0xF)},
         {4, 4, 4}},
        {"16-bit 1-bit red, 3-bit green, 2-bit blue",
         {.bitCount = 16, .compression = 3, .masks = masks(0x20, 0x1C, 0x3)},
         {1, 3, 2}},
        {"32-bit", {.bitCount = 32}},
        {"32-bit, top-down", {.bitCount = 32, .topDown = true}},
        {"32-bit 10-10-10, top-down",
         {.bitCount = 32,
          .compression = 3,
          .topDown = true,
          .masks = masks(0x3FF00000, 0xFFC00, 0x3FF)}},
        {"32-bit V5, fourth byte 0", {.headerSize = 124, .bitCount = 32}},
        {"32-bit 10-10-10",
         {.bitCount = 32, .compression = 3, .masks = masks(0x3FF00000, 0xFFC00, 0x3FF)}},
        {"32-bit blue-green-red masks in a V4 header",
         {.headerSize = 108,
          .bitCount = 32,
          .compression = 3,
          .masks = masks(0xFF, 0xFF00, 0xFF0000)}},
    };
}

Bytes runsPastTheRow(std::size_t runs) {
    Bytes stream;
    // Runs of one pixel with index 0 and no end mark. The loop includes its upper bound, so in a
    // picture one pixel wide the first run fills the row and the requested number goes past it;
    // 70000 gives 140002 bytes.
    for (std::size_t i = 0; i <= runs; ++i)
        stream.insert(stream.end(), {1, 0});
    return stream;
}

std::vector<RefusedBitmap> refusedBitmaps() {
    // Small enough to follow by hand: at 24 bits a row takes 60 bytes, so the file is 54 + 600
    // bytes long.
    const Picture picture = asymmetricCredits(20, 10);
    const Bytes rgb = bmpOf(picture, {});
    const Bytes indexed =
        bmpOf(picture, {.bitCount = 8, .table = tableOf(picture, 8), .coloursUsed = 8});
    const Bytes rle = bmpOf(
        picture, {.bitCount = 8, .compression = 1, .table = tableOf(picture, 8), .coloursUsed = 8});
    // One pixel is enough for the mask cases. Their file has masks at bytes 54 to 65 and pixel
    // data from 66, which is why both a cut at 60 and a pixel offset of 60 land inside the masks.
    const Picture dot{1, 1, {Black}};
    // Encoding goes ahead even with masks that make no sense, as intoMask copes with an empty one
    // and does not look for gaps or overlaps.
    const auto fields = [&dot](std::uint32_t r, std::uint32_t g, std::uint32_t b) {
        return bmpOf(dot, BmpLayout{.bitCount = 16, .compression = 3, .masks = {r, g, b}});
    };
    // Claims 8192 x 8192 pixels but ends after its 54 bytes of headers, so the announced size has
    // no data behind it.
    const Bytes largest = cut(patched(patched(rgb, WidthField, 8192), HeightField, 8192), 54);

    // Reasons shared by several entries; the others are written out where they are used.
    constexpr const char* Magic = "it does not start with the bitmap signature \"BM\"";
    constexpr const char* HeaderCut = "the header is cut short";
    constexpr const char* Depth = "the number of bits a pixel is not one the reader takes";
    constexpr const char* NotAtDepth =
        "the compression is not allowed at this number of bits a pixel";
    constexpr const char* Masks =
        "the colour masks are empty, broken, overlapping or wider than a pixel";
    constexpr const char* Size = "the width or the height is zero, or the width negative";
    constexpr const char* Offset = "the pixel data starts inside the headers";
    constexpr const char* RleCut = "the RLE data ends before the end-of-bitmap mark";
    // Values are picked to isolate the stated reason. The broken mask 0xF801 is paired with blue
    // 0x1E, which leaves bit 0 free, so nothing overlaps. The colour table is cut after 20 of its
    // 32 bytes. Removing four bytes from the RLE file takes off the last end-of-line and the
    // end-of-bitmap marks. The absolute run {0, 4, 0, 0} announces four pixels and brings two, and
    // the delta {0, 2, 1} lacks its second byte.
    return {
        {"empty file", {}, HeaderCut},
        {"wrong magic", patched(rgb, 0, 'M' | 'B' << 8, 2), Magic},
        {"two bytes, not BM", {'P', 'N'}, Magic},
        {"a B, then not M", patched(rgb, 0, 'B' | 'A' << 8, 2), Magic},
        {"file header cut short", cut(rgb, 10), HeaderCut},
        {"info header cut short", cut(rgb, 40), HeaderCut},
        {"64-byte header", patched(rgb, HeaderSizeField, 64),
         "the header is of a size the reader does not know"},
        {"two planes", patched(rgb, PlanesField, 2, 2), "the number of planes is not 1"},
        {"no plane, core header", patched(bmpOf(picture, {.headerSize = 12}), 22, 0, 2),
         "the number of planes is not 1"},
        {"unknown compression", patched(rgb, CompressionField, 77),
         "the compression is of a kind the reader does not know"},
        {"JPEG compression", patched(rgb, CompressionField, 4),
         "the compression is of a kind the reader does not know"},
        {"PNG compression", patched(rgb, CompressionField, 5),
         "the compression is of a kind the reader does not know"},
        {"2 bits a pixel", patched(indexed, BitCountField, 2, 2), Depth},
        {"7 bits a pixel", patched(rgb, BitCountField, 7, 2), Depth},
        {"16 bits in a core header", bmpOf(dot, {.headerSize = 12, .bitCount = 16}), Depth},
        {"32 bits in a core header", bmpOf(dot, {.headerSize = 12, .bitCount = 32}), Depth},
        {"BI_BITFIELDS at 24 bits", patched(rgb, CompressionField, 3), NotAtDepth},
        {"RLE8 at 24 bits", patched(rgb, CompressionField, 1), NotAtDepth},
        {"RLE8 at 1 bit", patched(rle, BitCountField, 1, 2), NotAtDepth},
        {"RLE8 at 4 bits", patched(rle, BitCountField, 4, 2), NotAtDepth},
        {"RLE4 at 8 bits", patched(indexed, CompressionField, 2), NotAtDepth},
        {"an empty mask", fields(0xF800, 0, 0x1F), Masks},
        {"overlapping red and green masks", fields(0xF800, 0x0FE0, 0x1F), Masks},
        {"overlapping green and blue masks", fields(0xF800, 0x07E0, 0x3F), Masks},
        {"overlapping red and blue masks", fields(0xF800, 0x07E0, 0xF000), Masks},
        {"a broken mask", fields(0xF801, 0x07E0, 0x1E), Masks},
        {"a mask of bit 16 at 16 bits", fields(0x10000, 0x07E0, 0x1F), Masks},
        {"a mask beyond 16 bits", fields(0x1F0000, 0x07E0, 0x1F), Masks},
        {"masks past the end", cut(fields(0xF800, 0x7E0, 0x1F), 60),
         "the colour masks run past the end of the file"},
        {"zero width", patched(rgb, WidthField, 0), Size},
        {"negative width", patched(rgb, WidthField, static_cast<std::uint32_t>(-20)), Size},
        {"zero height", patched(rgb, HeightField, 0), Size},
        {"top-down RLE", patched(rle, HeightField, static_cast<std::uint32_t>(-10)),
         "RLE data cannot be stored top-down"},
        {"pixel offset 0", patched(rgb, PixelOffsetField, 0), Offset},
        {"pixel offset 20", patched(rgb, PixelOffsetField, 20), Offset},
        {"pixel offset 70 after a V4 header",
         patched(bmpOf(picture, {.headerSize = 108}), PixelOffsetField, 70), Offset},
        {"pixel offset inside the masks",
         patched(fields(0xF800, 0x7E0, 0x1F), PixelOffsetField, 60), Offset},
        {"colour table past the end", cut(indexed, 14 + 40 + 20),
         "the colour table runs past the end of the file"},
        {"rows past the end", cut(rgb, rgb.size() - 1), "the rows run past the end of the file"},
        {"8192 x 8192 with no rows", largest, "the rows run past the end of the file"},
        {"RLE stream cut short", cut(rle, rle.size() - 4), RleCut},
        {"RLE absolute run cut short",
         bmpFile({.bitCount = 8, .compression = 1, .table = {Black}}, 4, 1, {0, 4, 0, 0}), RleCut},
        {"RLE runs past the row's end, then the data ends",
         bmpFile({.bitCount = 8, .compression = 1, .table = {Black}}, 4, 1, {9, 0, 5, 0, 7}),
         RleCut},
        {"RLE runs past the row's end for more than a read, then the data ends",
         bmpFile({.bitCount = 8, .compression = 1, .table = {Black}}, 1, 1, runsPastTheRow(70000)),
         RleCut},
        {"RLE delta cut short",
         bmpFile({.bitCount = 8, .compression = 1, .table = {Black}}, 4, 1, {0, 2, 1}), RleCut},
    };
}

} // namespace testing_support
